#!/usr/bin/env bash
# Benchmarks the VAG codec on 4 s of 44.1 kHz music-like sound: the median
# times of encoding (against its full-search baseline, in the same run) and
# of decoding, as ratios of the goals (encoding at most 50 ms, decoding at
# most 5 ms), and the signal-to-noise ratio each encoder leaves. Builds the
# benchmark as the program is built (RelWithDebInfo) into build-bench/.
# A benchmark, not a test: test.sh does not run it. Arguments go to the
# program (--runs N, --seconds S). Ends with 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vag_benchmark >/dev/null
"$build/tests/vag_benchmark" "$@"
