#!/usr/bin/env bash
# Builds quirnel.exe and every test for 64-bit Windows into build-windows/
# (through tools/package-windows.sh, which also writes the zip) and runs them
# under Wine: the core's tests, the window's tests on Qt's offscreen platform,
# then quirnel.exe itself on Qt's windows platform on a virtual X display.
# test.sh calls it after the native tests, once tools/setup.sh has installed
# the MinGW-w64 compiler, wine64, Xvfb and xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-windows
started=$(date +%s)
tools/package-windows.sh
cmake --build "$build"
echo "Windows build: $(( $(date +%s) - started )) s"

# Wine gets a prefix of its own inside the build folder, made on the first run
# and thrown away with the folder. No display is used by the tests, and Wine
# is told not to offer its .NET and HTML engines, which would ask for a
# download. Wine stores Windows names in the locale's character set: only a
# UTF-8 locale holds every name the tests use (C.UTF-8 is always there on Debian).
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Setting up a Wine prefix in $WINEPREFIX"
  timeout 300 /usr/lib/wine/wine64 wineboot --init
  /usr/lib/wine/wineserver -w
fi
# Wine's own fonts (Debian's fonts-wine), Tahoma among them, in the prefix's
# font folder, where Wine's set-up of a 64-bit-only prefix does not put them.
ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

# The sound files of every format the sound tests convert, made with the
# host's ffmpeg, which the programs under Wine cannot run; the tests take
# them from the folder named in QUIRNEL_TEST_SOUNDS, as Windows names it
# (Wine's drive Z: is the root of Linux's file system).
sounds=$PWD/$build/test-sounds
rm -rf "$sounds"
tools/make-test-sounds.sh "$sounds"
export QUIRNEL_TEST_SOUNDS="Z:${sounds//\//\\}"

started=$(date +%s)
status=0
ctest --test-dir "$build" --output-on-failure --timeout 900 || status=$?
# quirnel-cli in a console window: Wine makes a console only for a program
# that runs in a terminal, which script(1) gives it. The test skips where it
# has no console; here it must run, and pass.
console_result=$PWD/$build/console-test.xml
rm -f "$console_result"
timeout 300 script -qec "/usr/lib/wine/wine64 $build/tests/cli_tests.exe --gtest_filter=*ConsoleShowsEveryCharacter* \
  --gtest_output=xml:Z:${console_result//\//\\\\}" /dev/null </dev/null >/dev/null 2>&1 || true
if grep -q 'tests="1" failures="0"' "$console_result" 2>/dev/null && grep -q 'result="completed"' "$console_result"; then
  echo "The console test passed in a terminal"
else
  echo "FAILED: quirnel-cli's console test in a terminal"
  cat "$console_result" 2>/dev/null
  status=1
fi
# Wine's background programs end shortly after the tests: wait for them, so
# that nothing of this run outlives it and the registry is written out.
/usr/lib/wine/wineserver -w

# The program keeps nothing between runs: no key of its own or of Qt's in
# the registry of the prefix the window tests ran in.
if grep -n -i -E '^\[Software\\\\(QtProject|Quirnel|Tarvid)' "$WINEPREFIX/user.reg"; then
  echo "FAILED: the window tests left the keys above in the registry"
  status=1
fi

tools/windows-smoke.sh "$build" || status=1
echo "Windows tests: $(( $(date +%s) - started )) s"
exit "$status"
