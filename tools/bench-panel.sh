#!/usr/bin/env bash
# Benchmarks the Sound panel: the median time it takes to show the sound of a
# chosen opening_plugin.rco (a sound that fills the room of a copy), against
# its floor, reading and decoding the first copy alone, and as a ratio of the goal of one
# frame at 60 Hz (16 ms). Builds the benchmark as the program is built
# (RelWithDebInfo) into build-bench/. A benchmark, not a test: test.sh does
# not run it. Arguments go to the program (--runs N). Ends with 1 when the
# goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target panel_benchmark >/dev/null
"$build/tests/panel_benchmark" "$@"
