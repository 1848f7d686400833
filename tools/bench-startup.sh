#!/usr/bin/env bash
# Start-up benchmark: Quirnel against its floors, two bare Qt Widgets windows
# of the same size: a window that shows one label (tools/startup-bench/Floor.cpp)
# and a top-level label alone (LabelFloor.cpp). All three run in turn, in a
# rotating order, on one Xvfb server without a window manager. For each start
# it takes the time from the start of the process to its mapped window and to
# the window's first drawing (tools/startup-bench/MapWait.c), and the peak
# memory (maximum resident set, from /usr/bin/time), and prints the medians
# side by side, and Quirnel's ratios against the lighter floor (the one with
# the lower median) and, beside them, against the other.
# Usage: tools/bench-startup.sh [starts of each program]   (default 31)
# Goals: time to the window's first drawing, what the user first sees, at
# most 1.2 times the lighter floor's; memory at most 1.1 times. The time to
# the mapped window is shown beside it: a floor reads the system's fonts
# after its window maps, when it first draws its label; Quirnel's line edits
# need them before.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-31}

source tools/install-missing.sh
install_missing cmake ninja-build g++ qt6-base-dev libx11-dev libxdamage-dev xvfb time

[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
cmake --build build --target quirnel >/dev/null
bench=build-bench-startup
[ -f "$bench/CMakeCache.txt" ] || cmake -S tools/startup-bench -B "$bench" -G Ninja >/dev/null
cmake --build "$bench" >/dev/null

work=$(mktemp -d)
xvfb_pid=
timing_pid=
cleanup() {
  # map-wait ends the program it started when it is ended itself.
  [ -z "$timing_pid" ] || kill "$timing_pid" 2>/dev/null || true
  [ -z "$timing_pid" ] || wait "$timing_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number, once it is ready, into a
# pipe that this shell holds open for reading and writing.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_STYLE_OVERRIDE QT_SCALE_FACTOR
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

programs=(build/app/quirnel "$bench/startup-floor" "$bench/startup-label-floor")
names=(quirnel floor label-floor)
# One start: appends "microseconds-to-map microseconds-to-drawing kilobytes"
# to the program's results. The window is left 300 ms to draw itself before it
# is closed. The times go to a file, not a pipe: a program left running could
# hold a pipe open and the bench would wait on it for ever. A start that fails
# ends the bench with map-wait's reason (map-wait has ended what it started).
start() {
  local index=$1 status=0
  "$bench/map-wait" 300 /usr/bin/time -f %M -o "$work/memory" "${programs[$index]}" \
    >"$work/times" 2>"$work/map-wait.log" </dev/null &
  timing_pid=$!
  wait "$timing_pid" || status=$?
  timing_pid=
  if [ "$status" -ne 0 ]; then
    echo "A start of ${names[$index]} failed (map-wait status $status):" >&2
    cat "$work/map-wait.log" >&2
    exit 1
  fi
  echo "$(cat "$work/times") $(tail -n 1 "$work/memory")" >>"$work/${names[$index]}"
}

# A first start of each fills the caches; it is not counted.
start 0; start 1; start 2
for name in "${names[@]}"; do : >"$work/$name"; done
for ((run = 0; run < runs; ++run)); do
  for ((k = 0; k < 3; ++k)); do start $(((run + k) % 3)); done
done

median() {  # median of column $1 of file $2
  cut -d' ' -f"$1" "$2" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "Start-up, $runs starts each, medians:"
awk -v qt="$(median 1 "$work/quirnel")" -v ft="$(median 1 "$work/floor")" -v lt="$(median 1 "$work/label-floor")" \
    -v qd="$(median 2 "$work/quirnel")" -v fd="$(median 2 "$work/floor")" -v ld="$(median 2 "$work/label-floor")" \
    -v qm="$(median 3 "$work/quirnel")" -v fm="$(median 3 "$work/floor")" -v lm="$(median 3 "$work/label-floor")" 'BEGIN {
  printf "  start to mapped window: Quirnel %.1f ms, window with a label %.1f ms, label alone %.1f ms\n", qt / 1000, ft / 1000, lt / 1000
  printf "  start to first drawing: Quirnel %.1f ms, window with a label %.1f ms, label alone %.1f ms\n", qd / 1000, fd / 1000, ld / 1000
  printf "  peak memory:            Quirnel %.1f MiB, window with a label %.1f MiB, label alone %.1f MiB\n", qm / 1024, fm / 1024, lm / 1024
  lighter_t = (lt <= ft) ? "label alone" : "window with a label"; light_t = (lt <= ft) ? lt : ft; other_t = (lt <= ft) ? ft : lt
  lighter_d = (ld <= fd) ? "label alone" : "window with a label"; light_d = (ld <= fd) ? ld : fd; other_d = (ld <= fd) ? fd : ld
  lighter_m = (lm <= fm) ? "label alone" : "window with a label"; light_m = (lm <= fm) ? lm : fm; other_m = (lm <= fm) ? fm : lm
  printf "  drawn ratio:  %.2f against the lighter floor (%s; goal at most 1.20), %.2f against the other\n", qd / light_d, lighter_d, qd / other_d
  printf "  mapped ratio: %.2f against the lighter floor (%s), %.2f against the other\n", qt / light_t, lighter_t, qt / other_t
  printf "  memory ratio: %.2f against the lighter floor (%s; goal at most 1.10), %.2f against the other\n", qm / light_m, lighter_m, qm / other_m
}'
