#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows (MinGW-w64) from Debian's own Qt
# source packages, the same version as the host's Qt, into a cache outside
# the clone. It runs once per machine: a later call finds the finished prefix
# and only prints its path. Usage: tools/build-windows-qt.sh [--print-prefix]
#
# The host's Qt (Debian's qt6-base-dev) serves as the host tools (moc, rcc,
# uic). The system's apt configuration is not changed: the source packages
# come through a deb-src list of this script's own, made from the system's
# Debian entries and named to apt through its options.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
upstream=${version%%+*}; upstream=${upstream%%-*}

# What the prefix holds. Changing any of it keys a new prefix.
base_options=(-static -static-runtime -release -optimize-size -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-direct2d -no-fontconfig -no-feature-vulkan -no-feature-network
  -no-feature-sql -no-feature-printsupport -no-feature-concurrent -no-feature-xml
  -no-feature-tabletevent -no-feature-directwrite3 -qt-zlib -qt-pcre -qt-libpng -no-libjpeg
  -qt-harfbuzz -qt-freetype -qt-doubleconversion)
# The toolchain Qt is built with. The prefix records its path, so it is kept
# inside the cache, where it does not depend on this clone's place.
toolchain='set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)'
key=$( (echo "$version"; echo "${base_options[*]}"; echo "$toolchain") | sha256sum | cut -c1-12)
cache=${QUIRNEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quirnel}
root=$cache/qt-$upstream-mingw-$key
prefix=$root/prefix

if [ "${1:-}" = --print-prefix ]; then echo "$prefix"; exit 0; fi
if [ -f "$root/base.done" ]; then echo "Qt for Windows: $prefix"; exit 0; fi

mkdir -p "$root"
echo "$toolchain" >"$root/toolchain.cmake"

fetch_source() {  # fetch_source PACKAGE VERSION: unpacks Debian's source into $root/src/
  local package=$1 version=$2 apt=$root/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/archives/partial" "$root/src"
  if [ ! -f "$apt/sources.list.d/debian-src.sources" ]; then
    # The system's Debian entries, as source entries.
    sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
      sed 's/^Types: .*/Types: deb-src/' >"$apt/sources.list.d/debian-src.sources"
    grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' \
      >"$apt/sources.list.d/debian-src.list" || true
  fi
  local options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::Archives=$apt/archives"
                 -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
  [ -n "$(ls "$apt/lists" | grep -i sources || true)" ] || apt-get "${options[@]}" -qq update
  (cd "$root/src" && apt-get "${options[@]}" -qq source "$package=$version")
}

host_options=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
started=$(date +%s)

src=$(ls -d "$root"/src/qt6-base-*/ 2>/dev/null | head -1 || true)
if [ -z "$src" ]; then
  echo "Fetching Debian's qt6-base $version source"
  fetch_source qt6-base "$version"
  src=$(ls -d "$root"/src/qt6-base-*/ | head -1)
fi

echo "Building static Qt $upstream for Windows into $prefix (about 20 minutes on 2 cores)"
rm -rf "$root/build-base"
mkdir -p "$root/build-base"
(cd "$root/build-base" &&
  "$src/configure" -prefix "$prefix" "${base_options[@]}" -- -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/toolchain.cmake" "${host_options[@]}" >configure.log 2>&1) ||
  { tail -40 "$root/build-base/configure.log"; exit 1; }
cmake --build "$root/build-base" >"$root/build-base/build.log" 2>&1 ||
  { tail -40 "$root/build-base/build.log"; exit 1; }
cmake --install "$root/build-base" >/dev/null
rm -rf "$root/build-base"
touch "$root/base.done"
echo "Qt for Windows built in $(( ($(date +%s) - started) / 60 )) minutes: $prefix"
