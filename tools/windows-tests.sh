#!/usr/bin/env bash
# Cross-compiles the core and its tests for 64-bit Windows into build-windows/
# and runs them under Wine. test.sh calls it after the native tests, once
# tools/setup.sh has installed the MinGW-w64 compiler and wine64.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-windows
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
cmake --build "$build"

# Wine gets a prefix of its own inside the build folder, made on the first run
# and thrown away with the folder. No display is used, and Wine is told not
# to offer its .NET and HTML engines, which would ask for a download. Wine
# stores Windows names in the locale's character set: only a UTF-8 locale
# holds every name the tests use (C.UTF-8 is always there on Debian).
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Setting up a Wine prefix in $WINEPREFIX"
  timeout 300 /usr/lib/wine/wine64 wineboot --init
fi

status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 || status=$?
# Wine's background programs end shortly after the tests: wait for them, so
# that nothing of this run outlives it.
/usr/lib/wine/wineserver -w
exit "$status"
