#!/usr/bin/env bash
# Benchmarks the load of a topmenu_plugin.rco whose first string never ends
# (64 MiB of "A" without a 0 unit, a file anyone can drop on the window)
# against the floor of loading a menu file of the real size, each in a
# process of its own (tests/MenuLoadBenchmark.cpp). Prints the median
# wall-clock time of the load and the median peak memory of the process side
# by side, and the endless file's ratios against the floor. Goals: the
# endless file refused within 500 ms, with a peak memory of at most 64 MiB.
# Builds the benchmark as the program is built (RelWithDebInfo) into
# build-bench/. A benchmark, not a test: test.sh does not run it.
# Options: --runs N (11). Ends with 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=11
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
  esac
done

build=build-bench
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target menu_load_benchmark >/dev/null
program=$build/tests/menu_load_benchmark

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --make-real "$work/real.rco"
"$program" --make-endless "$work/endless.rco"

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Loads $1 $runs times: sets outcome, wall (ms), memory (KiB).
measure() {
  local lines
  lines=$(for _ in $(seq "$runs"); do "$program" "$1" 2>/dev/null; done)
  outcome=$(echo "$lines" | awk '{ print $1 }' | sort -u | paste -sd/)
  wall=$(echo "$lines" | awk '{ print $2 }' | median)
  memory=$(echo "$lines" | awk '{ print $3 }' | median)
}

measure "$work/real.rco"
floor_wall=$wall floor_memory=$memory
printf '%-36s %-8s %10s %9s %10s %8s\n' "File ($runs runs each)" Outcome "Wall ms" Time "Peak MiB" Memory
row() {
  awk -v name="$1" -v outcome="$outcome" -v wall="$wall" -v memory="$memory" -v floor_wall="$floor_wall" \
      -v floor_memory="$floor_memory" \
      'BEGIN { printf "%-36s %-8s %10.3f %8.2fx %10.1f %7.2fx\n", name, outcome, wall, wall / floor_wall, memory / 1024, memory / floor_memory }'
}
holds() { awk -v a="$2" -v b="$3" "BEGIN { exit !($1) }"; }
row "real-sized menu file (the floor)"
[ "$outcome" = loaded ] || { echo "  the real-sized file was not loaded" >&2; exit 1; }

missed=0
measure "$work/endless.rco"
row "64 MiB, one string without an end"
[ "$outcome" = refused ] || { echo "  not refused" >&2; missed=1; }
holds "a <= b" "$wall" 500 || { echo "  refused after more than 500 ms" >&2; missed=1; }
holds "a <= b" "$memory" $((64 * 1024)) || { echo "  more than 64 MiB of peak memory" >&2; missed=1; }
echo "Goals: the endless file refused within 500 ms, with a peak memory of at most 64 MiB."
exit $missed
