#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows (MinGW-w64) from Debian's own Qt
# source packages, the same versions as the host's Qt, into a cache outside
# the clone: first Qt Base (Core, Gui, Widgets, Network, Test), then Qt
# Multimedia with its Windows Media Foundation backend, each with a stamp of
# its own. It runs once per machine: a later call finds the finished prefix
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
multimedia_version=$(dpkg-query -W -f='${source:Version}' qt6-multimedia-dev)

# What the prefix holds. Changing any of it keys a new prefix. Qt Network is
# there only because Qt Multimedia will not build without it (nor its Windows
# backend without Qt Concurrent); no TLS library.
base_options=(-static -static-runtime -release -optimize-size -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-direct2d -no-fontconfig -no-feature-vulkan -no-openssl
  -no-feature-sql -no-feature-printsupport -no-feature-xml
  -no-feature-tabletevent -no-feature-directwrite3 -qt-zlib -qt-pcre -qt-libpng -no-libjpeg
  -qt-harfbuzz -qt-freetype -qt-doubleconversion)
# Qt Multimedia: the Media Foundation backend decodes and plays; no FFmpeg,
# and no spatial audio, whose bundled library alone would double the build.
multimedia_options=(-DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_ffmpeg=OFF
  -DFEATURE_spatialaudio=OFF -DFEATURE_spatialaudio_quick3d=OFF)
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

multimedia_stamp=$root/multimedia-$( (echo "$multimedia_version"; echo "${multimedia_options[*]}") |
  sha256sum | cut -c1-12).done

if [ "${1:-}" = --print-prefix ]; then echo "$prefix"; exit 0; fi
if [ -f "$root/base.done" ] && [ -f "$multimedia_stamp" ]; then echo "Qt for Windows: $prefix"; exit 0; fi

mkdir -p "$root"
echo "$toolchain" >"$root/toolchain.cmake"

source tools/debian-source.sh

host_options=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

build_and_install() {  # build_and_install PART: builds $root/build-PART and installs it into the prefix
  local build=$root/build-$1
  cmake --build "$build" >"$build/build.log" 2>&1 || { tail -40 "$build/build.log"; exit 1; }
  cmake --install "$build" >/dev/null
  rm -rf "$build"
}

if [ ! -f "$root/base.done" ]; then
  started=$(date +%s)
  src=$(source_of qt6-base "$version")
  echo "Building static Qt $upstream for Windows into $prefix (about 20 minutes on 2 cores)"
  rm -rf "$root/build-base"
  mkdir -p "$root/build-base"
  (cd "$root/build-base" &&
    "$src/configure" -prefix "$prefix" "${base_options[@]}" -- -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/toolchain.cmake" "${host_options[@]}" >configure.log 2>&1) ||
    { tail -40 "$root/build-base/configure.log"; exit 1; }
  build_and_install base
  touch "$root/base.done"
  echo "Qt Base for Windows built in $(( ($(date +%s) - started) / 60 )) minutes"
fi

if [ ! -f "$multimedia_stamp" ]; then
  started=$(date +%s)
  src=$(source_of qt6-multimedia "$multimedia_version")
  # Three changes to the source, each safe to make twice:
  # - MinGW-w64 names its headers and import libraries in lower case, which a
  #   case-sensitive file system holds to; Qt spells some with capitals (and
  #   one of its own headers, "QUrl.h", too).
  find "$src/src/multimedia/windows" "$src/src/plugins/multimedia/windows" -name '*.cpp' -o -name '*.h' |
    xargs sed -i -E 's/^#include ([<"])([A-Z][A-Za-z0-9_]*\.h)([>"])/#include \1\L\2\E\3/'
  sed -i -E 's/^find_library\((WMF_[A-Z0-9_]+) ([A-Za-z0-9]+) /find_library(\1 \L\2 /' "$src/cmake/FindWMF.cmake"
  # - Qt Shader Tools is not built for Windows: its host part (qsb and its
  #   CMake functions, Debian's qt6-shadertools-dev) bakes the shaders.
  sed -i 's|^find_package(Qt6 COMPONENTS ShaderTools)$|find_package(Qt6ShaderToolsTools CONFIG REQUIRED PATHS "${QT_HOST_PATH_CMAKE_DIR}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)|' \
    "$src/src/multimedia/CMakeLists.txt"
  # - The bundled spatial audio library is built only for spatial audio.
  sed -i 's|^add_subdirectory(resonance-audio)$|if(QT_FEATURE_spatialaudio)\n    add_subdirectory(resonance-audio)\nendif()|' \
    "$src/src/CMakeLists.txt"
  echo "Building static Qt Multimedia $multimedia_version for Windows into $prefix (about 10 minutes)"
  rm -rf "$root/build-multimedia"
  cmake -S "$src" -B "$root/build-multimedia" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    "${host_options[@]}" "${multimedia_options[@]}" >"$root/build-multimedia.log" 2>&1 ||
    { tail -40 "$root/build-multimedia.log"; exit 1; }
  build_and_install multimedia
  rm -f "$root"/multimedia-*.done
  touch "$multimedia_stamp"
  echo "Qt Multimedia for Windows built in $(( ($(date +%s) - started) / 60 )) minutes"
fi
echo "Qt for Windows: $prefix"
