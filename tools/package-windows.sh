#!/usr/bin/env bash
# Builds quirnel.exe for 64-bit Windows and writes build-windows/quirnel-0.2-win64.zip,
# holding the stripped program, quirnel-cli.exe (a console program) beside it,
# and a short text on what they are, where they keep the backups and what
# Windows records (tools/check-windows-readme.sh checks it and the zip's
# files). Both programs are linked statically with FFmpeg, the SoX resampler
# and libebur128 for Windows, which tools/build-windows-ffmpeg.sh builds once
# per machine (about 5 minutes the first time), and the window with a Qt for
# Windows that tools/build-windows-qt.sh builds once per machine (about 30
# minutes the first time), so they import only system DLLs. Needs the
# MinGW-w64 compiler and nasm (tools/setup.sh through test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-windows
tools/build-windows-ffmpeg.sh
sound_prefix=$(tools/build-windows-ffmpeg.sh --print-prefix)
tools/build-windows-qt.sh
prefix=$(tools/build-windows-qt.sh --print-prefix)

# Qt's toolchain file finds the Qt for Windows and loads the program's own,
# which points pkg-config at the sound libraries' prefix. The build folder is
# configured afresh whenever the Qt or the sound libraries it was configured
# with are others: another prefix, or the same Qt prefix with other Qt
# modules in it (Qt Multimedia is built after the rest), which CMake would
# not notice (nor pkg-config's answers, which it keeps).
toolchain=$prefix/lib/cmake/Qt6/qt.toolchain.cmake
configured_with="$toolchain $(cd "$prefix/lib/cmake" && echo Qt6*/) $sound_prefix"
if ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$build/CMakeCache.txt" 2>/dev/null ||
   [ "$(cat "$build/configured-with.txt" 2>/dev/null)" != "$configured_with" ]; then
  cmake --fresh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DQUIRNEL_WINDOWS_SOUND_PREFIX="$sound_prefix" >/dev/null
  echo "$configured_with" >"$build/configured-with.txt"
fi
cmake --build "$build" --target quirnel quirnel-cli

version=$(sed -n 's/^project(Quirnel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$build/package
rm -rf "$stage"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/quirnel.exe" "$build/app/quirnel.exe"
x86_64-w64-mingw32-strip -o "$stage/quirnel-cli.exe" "$build/cli/quirnel-cli.exe"
tools/windows-readme.sh "$stage/README.txt"
zip=quirnel-$version-win64.zip
rm -f "$build/$zip"
(cd "$stage" && cmake -E tar cf "../$zip" --format=zip quirnel.exe quirnel-cli.exe README.txt)
tools/check-windows-readme.sh "$build/$zip"
echo "Windows package: $build/$zip ($(du -k "$build/$zip" | cut -f1) KiB; quirnel.exe $(du -k "$stage/quirnel.exe" | cut -f1) KiB, quirnel-cli.exe $(du -k "$stage/quirnel-cli.exe" | cut -f1) KiB)"
