#!/usr/bin/env bash
# Builds the sound libraries of the Windows build for 64-bit Windows
# (MinGW-w64, the POSIX thread model's compilers, as Qt for Windows uses), as
# static libraries with pkg-config files, from Debian's own source packages,
# the same versions as the host's: the SoX resampler (libsoxr), libebur128,
# and an audio-only FFmpeg (libavformat, libavcodec, libswresample with the
# SoX resampler, libavutil). They go into one prefix in the same cache as Qt
# for Windows, keyed by their versions and options, each with a stamp of its
# own. It runs once per machine: a later call finds the finished prefix and
# only prints its path. Usage: tools/build-windows-ffmpeg.sh [--print-prefix]
#
# The prefix's .pc files name in Libs every library a static link needs (what
# FFmpeg puts in Libs.private), so that CMake's pkg_check_modules, which asks
# pkg-config without --static, links the program whole. The system's apt
# configuration is not changed: the sources come through a deb-src list of
# this script's own, made from the system's Debian entries.
set -euo pipefail
cd "$(dirname "$0")/.."

source_version() {  # source_version PACKAGE: the Debian source version of the host's PACKAGE
  local status version
  read -r status version < <(dpkg-query -W -f='${db:Status-Abbrev}${source:Version}\n' "$1" 2>/dev/null || true)
  if [ "$status" = ii ] && [ -n "$version" ]; then echo "$version"; return; fi
  # Not installed yet (tools/setup.sh installs it): the version apt would install.
  apt-cache show --no-all-versions "$1" |
    sed -n -e 's/^Source: .* (\(.*\))$/\1/p' -e 's/^Version: //p' | head -n 1
}
ffmpeg_version=$(source_version libavcodec-dev)
soxr_version=$(source_version libsoxr-dev)
ebur128_version=$(source_version libebur128-dev)
[ -n "$ffmpeg_version" ] && [ -n "$soxr_version" ] && [ -n "$ebur128_version" ] ||
  { echo "apt knows no libavcodec-dev, libsoxr-dev or libebur128-dev: their versions decide what is built"; exit 1; }
upstream=${ffmpeg_version#*:}; upstream=${upstream%%-*}

triplet=x86_64-w64-mingw32
cc=$triplet-gcc-posix
# What the prefix holds. Changing any of it keys a new prefix.
soxr_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF)
ebur128_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON
  -DENABLE_TESTS=OFF)
# FFmpeg: what decodes the sound files the program converts (the demuxers and
# decoders soundconversion/FfmpegInput lets through, so that Linux and
# Windows take the same files), and nothing else: no programs, no network, no
# devices or filters, no hardware acceleration, nothing found on the build
# machine by itself.
ffmpeg_decoders=(pcm_s8 pcm_u8 pcm_s16le pcm_s16be pcm_s24le pcm_s24be pcm_s32le pcm_s32be
  pcm_f32le pcm_f32be pcm_f64le pcm_f64be pcm_alaw pcm_mulaw adpcm_ima_wav adpcm_ima_qt adpcm_ms
  flac vorbis opus mp3 mp3float aac aac_fixed alac)
ffmpeg_demuxers=(wav aiff flac ogg mp3 mov aac caf)
ffmpeg_parsers=(flac vorbis opus mpegaudio aac)
ffmpeg_options=(--enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix=$triplet-
  --cc=$cc --cxx=$triplet-g++-posix --pkg-config=pkg-config --pkg-config-flags=--static
  --enable-static --disable-shared --disable-autodetect --disable-everything
  --disable-programs --disable-doc --disable-network --disable-avdevice --disable-avfilter
  --disable-swscale --disable-postproc --disable-debug
  --enable-swresample --enable-libsoxr --enable-protocol=file
  "${ffmpeg_decoders[@]/#/--enable-decoder=}" "${ffmpeg_demuxers[@]/#/--enable-demuxer=}"
  "${ffmpeg_parsers[@]/#/--enable-parser=}")
toolchain="set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)"
key=$( (echo "$ffmpeg_version $soxr_version $ebur128_version"; echo "${soxr_options[*]}"
        echo "${ebur128_options[*]}"; echo "${ffmpeg_options[*]}"; echo "$toolchain") | sha256sum | cut -c1-12)
cache=${QUIRNEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quirnel}
root=$cache/ffmpeg-$upstream-mingw-$key
prefix=$root/prefix

if [ "${1:-}" = --print-prefix ]; then echo "$prefix"; exit 0; fi
if [ -f "$root/ffmpeg.done" ]; then echo "FFmpeg for Windows: $prefix"; exit 0; fi

command -v nasm >/dev/null || { echo "FFmpeg for Windows needs nasm (tools/setup.sh installs it)"; exit 1; }
mkdir -p "$root"
echo "$toolchain" >"$root/toolchain.cmake"
started=$(date +%s)

source tools/debian-source.sh

cmake_library() {  # cmake_library PACKAGE VERSION OPTIONS...: builds and installs a CMake library
  local package=$1 version=$2 build=$root/build-$1 src
  shift 2
  [ -f "$root/$package.done" ] && return
  src=$(source_of "$package" "$version")
  echo "Building static $package $version for Windows into $prefix"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@" >"$root/$package.log" 2>&1 &&
    cmake --build "$build" >>"$root/$package.log" 2>&1 &&
    cmake --install "$build" >>"$root/$package.log" 2>&1 || { tail -40 "$root/$package.log"; exit 1; }
  rm -rf "$build"
  touch "$root/$package.done"
}

cmake_library libsoxr "$soxr_version" "${soxr_options[@]}"
cmake_library libebur128 "$ebur128_version" "${ebur128_options[@]}"

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= PKG_CONFIG_SYSROOT_DIR=
src=$(source_of ffmpeg "$ffmpeg_version")
echo "Building static audio-only FFmpeg $ffmpeg_version for Windows into $prefix"
build=$root/build-ffmpeg
rm -rf "$build"
mkdir -p "$build"
(cd "$build" && "$src/configure" --prefix="$prefix" "${ffmpeg_options[@]}" \
   --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib" >"$root/ffmpeg.log" 2>&1 &&
 make -j"$(nproc)" >>"$root/ffmpeg.log" 2>&1 && make install >>"$root/ffmpeg.log" 2>&1) ||
  { tail -40 "$root/ffmpeg.log"; tail -20 "$build/ffbuild/config.log" 2>/dev/null; exit 1; }
rm -rf "$build"

# A static link needs the private libraries and packages too.
for pc in "$prefix"/lib/pkgconfig/*.pc; do
  private=$(sed -n 's/^Libs.private: *//p' "$pc" | tr '\n' ' ')
  required=$(sed -n 's/^Requires.private: *//p' "$pc" | tr '\n' ' ')
  sed -i -e '/^Libs.private:/d' -e '/^Requires.private:/d' \
    -e "s|^Libs: \\(.*\\)|Libs: \\1 $private|" -e "s|^Requires: *\\(.*\\)|Requires: \\1 $required|" "$pc"
  grep -q '^Requires:' "$pc" || [ -z "${required// }" ] || echo "Requires: $required" >>"$pc"
done
touch "$root/ffmpeg.done"
echo "FFmpeg, libsoxr and libebur128 for Windows built in $(( $(date +%s) - started )) s"
echo "FFmpeg for Windows: $prefix"
