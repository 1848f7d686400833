# Installs what the build needs, then configures and builds into build/.
# Sourced by run.sh and test.sh; safe to run again, and quick when all is there.
set -euo pipefail

# The build, the window's fonts, and what checks and builds the Debian package.
packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev fonts-liberation
          desktop-file-utils appstream dpkg-dev file)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}" ${extra_packages[@]+"${extra_packages[@]}"}; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
cmake --build build
