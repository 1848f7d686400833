#!/usr/bin/env bash
# On Qt's windows platform under Wine, on a virtual X display (Xvfb): first
# the window tests that check how the window draws (its font, style and
# captions; GDI draws text there, not the offscreen platform's FreeType),
# then quirnel.exe itself: its window with its caption appears, Alt+F4
# closes it as a user would, and the program ends by itself.
# Usage: tools/windows-smoke.sh BUILD_FOLDER [SCREENSHOT.png]
# Uses the Wine prefix and settings in the environment (tools/windows-tests.sh).
set -euo pipefail
build=$1 screenshot=${2:-}
exe=$build/app/quirnel.exe
caption='Quirnel 0.2 by Tarvid <tarvid@example.org>'

# A display number no other X server holds.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

echo "Window tests on the windows platform:"
WINEQT_FORCE_STDERR_LOGGING=1 timeout 300 /usr/lib/wine/wine64 "$build/tests/window_tests.exe" -platform windows \
  startsAsLaidOut captionsFitTheirControls captionsDrawEveryCharacter 2>&1 |
  grep -v -e propagateSizeHints -e 'Read access denied' | tee "$build/windows-platform-tests.log" | grep -E '^(FAIL|Totals)' -A2
grep -q '^Totals: [0-9]* passed, 0 failed' "$build/windows-platform-tests.log" ||
  { echo "FAILED: the window tests on the windows platform (log: $build/windows-platform-tests.log)"; exit 1; }

# The tests' Wine processes end first, so that the program starts afresh.
/usr/lib/wine/wineserver -w
/usr/lib/wine/wine64 "$exe" &
program=$!
pattern="^$(printf '%s' "$caption" | sed 's/[][\.*^$]/\\&/g')\$"
window=
for _ in $(seq 240); do
  window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1) || true
  [ -z "$window" ] || break
  sleep 0.5
done
[ -n "$window" ] || { echo "FAILED: no window named \"$caption\" appeared"; exit 1; }
title=$(xdotool getwindowname "$window")
geometry=$(xwininfo -id "$window" | sed -n 's/^  -geometry //p')
state=$(xwininfo -id "$window" | sed -n 's/^  Map State: //p')
echo "quirnel.exe under Wine: window \"$title\", $geometry, $state"
[ "$title" = "$caption" ] && [ "$state" = IsViewable ] || { echo "FAILED: window not shown as expected"; exit 1; }

if [ -n "$screenshot" ]; then
  sleep 2  # the window paints its controls
  import -display "$DISPLAY" -window root -crop "$(xwininfo -id "$window" |
    awk '/Width:/{w=$2}/Height:/{h=$2}/Absolute upper-left X:/{x=$4}/Absolute upper-left Y:/{y=$4}END{printf "%dx%d+%d+%d", w, h, x, y}')" \
    "$screenshot"
fi

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null ||
  xdotool windowfocus "$window" key alt+F4
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then echo "FAILED: quirnel.exe did not end after Alt+F4"; exit 1; fi
wait "$program" && status=0 || status=$?
program=
[ "$status" -eq 0 ] || { echo "FAILED: quirnel.exe ended with status $status"; exit 1; }
echo "quirnel.exe closed with Alt+F4 and ended"
