# Sourced by the scripts that build libraries for Windows from Debian's own
# source packages (tools/build-windows-qt.sh, tools/build-windows-ffmpeg.sh).
# The system's apt configuration is not changed: the source packages come
# through a deb-src list of the caller's own, under $root/apt, made from the
# system's Debian entries and named to apt through its options.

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
  (cd "$root/src" && apt-get "${options[@]}" -qq source "$package=$version") && return
  # A mirror that lacks the Debian part (debian.tar.xz) of a source package
  # still gives its upstream tarball, checked by apt against the signed index.
  local upstream_tarball
  upstream_tarball=$(ls "$root/src/${package}_"*.orig.tar.* 2>/dev/null | head -1 || true)
  [ -n "$upstream_tarball" ] || return 1
  echo "WARNING: Debian's own part of $package $version could not be fetched: building its upstream source"
  local version_upstream=${version#*:}; version_upstream=${version_upstream%-*}
  mkdir -p "$root/src/$package-$version_upstream"
  tar -xf "$upstream_tarball" -C "$root/src/$package-$version_upstream" --strip-components=1
}

source_of() {  # source_of PACKAGE VERSION: the unpacked source's folder, fetched when missing
  local found
  found=$(ls -d "$root/src/$1"-[0-9]*/ 2>/dev/null | head -1 || true)
  if [ -z "$found" ]; then
    echo "Fetching Debian's $1 $2 source" >&2
    fetch_source "$1" "$2" >&2
    found=$(ls -d "$root/src/$1"-[0-9]*/ | head -1)
  fi
  echo "${found%/}"
}
