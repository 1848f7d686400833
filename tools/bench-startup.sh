#!/usr/bin/env bash
# Start-up benchmark: Quirnel against its floor, a bare Qt Widgets window of
# the same size that shows one label (tools/startup-bench/Floor.cpp). Both run
# in turn, alternating, on one Xvfb server without a window manager. For each
# start it takes the time from the start of the process to its mapped window
# (tools/startup-bench/MapWait.c) and the peak memory (maximum resident set,
# from /usr/bin/time), and prints the medians and their ratios.
# Usage: tools/bench-startup.sh [starts of each program]   (default 31)
# Goals: time at most 1.2 times the floor's, memory at most 1.1 times.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-31}

source tools/install-missing.sh
install_missing cmake ninja-build g++ qt6-base-dev libx11-dev xvfb time

[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
cmake --build build --target quirnel >/dev/null
bench=build-bench
[ -f "$bench/CMakeCache.txt" ] || cmake -S tools/startup-bench -B "$bench" -G Ninja >/dev/null
cmake --build "$bench" >/dev/null

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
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

programs=(build/app/quirnel "$bench/startup-floor")
names=(quirnel floor)
# One start: appends "microseconds kilobytes" to the program's results. The
# window is left 300 ms to draw itself before it is closed.
start() {
  local index=$1 microseconds
  microseconds=$("$bench/map-wait" 300 /usr/bin/time -f %M -o "$work/memory" "${programs[$index]}")
  echo "$microseconds $(tail -n 1 "$work/memory")" >>"$work/${names[$index]}"
}

# A first start of each fills the caches; it is not counted.
start 0; start 1
: >"$work/quirnel"; : >"$work/floor"
for ((run = 0; run < runs; ++run)); do
  if ((run % 2 == 0)); then start 0; start 1; else start 1; start 0; fi
done

median() {  # median of column $1 of file $2
  cut -d' ' -f"$1" "$2" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
quirnel_time=$(median 1 "$work/quirnel"); floor_time=$(median 1 "$work/floor")
quirnel_memory=$(median 2 "$work/quirnel"); floor_memory=$(median 2 "$work/floor")
echo "Start-up, $runs starts each, medians (floor: a bare Qt Widgets window with one label):"
awk -v qt="$quirnel_time" -v ft="$floor_time" -v qm="$quirnel_memory" -v fm="$floor_memory" 'BEGIN {
  printf "  start to mapped window: Quirnel %.1f ms, floor %.1f ms, ratio %.2f (goal at most 1.20)\n", qt / 1000, ft / 1000, qt / ft
  printf "  peak memory:            Quirnel %.1f MiB, floor %.1f MiB, ratio %.2f (goal at most 1.10)\n", qm / 1024, fm / 1024, qm / fm
}'
