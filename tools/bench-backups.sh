#!/usr/bin/env bash
# What a backup costs in a folder that holds many copies already:
# backups::Keep of new bytes, and of bytes kept before, with 300 copies of
# the same size in the folder, against a floor that keeps the same copies and
# records by the same steps but names them by their SHA-256, so that finding
# one costs nothing (tools/backups-bench/KeepBench.cpp). Goal: at most 1.2
# times the floor each: finding a kept copy costs the same whatever the
# number of copies. Builds the driver optimised into build-bench-backups/,
# and runs it on a scratch folder on the disk the build is on (flushes are
# part of the cost). A benchmark, not a test: test.sh does not run it.
# Usage: tools/bench-backups.sh [prior copies (300)] [runs (40)] [bytes (254344)]
# Ends with 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
prior=${1:-300}
runs=${2:-40}
size=${3:-254344}

out=build-bench-backups
mkdir -p "$out"
sources=(tools/backups-bench/KeepBench.cpp fileio/File.cpp fileio/FileIdentity.cpp backups/*.cpp)
binary=$out/backups-bench
newest=$(ls -t "${sources[@]}" backups/*.h fileio/*.h fileio/*/*.inc | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
  g++ -std=c++20 -O2 -I. "${sources[@]}" -o "$binary"
fi

work=$(mktemp -d "$PWD/$out/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$binary" "$work" "$prior" "$runs" "$size"
