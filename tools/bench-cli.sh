#!/usr/bin/env bash
# quirnel-cli's benchmark: "captions" and "patch", as whole processes,
# against their floor, a bare program that makes the same calls of the core
# (tools/cli-bench/Floor.cpp: LoadMenuFile and print; LoadMenuFile and
# PatchMenuFile, which keeps the file's backup), so that what is left over
# is the command line's own start-up and work. Both run on a synthetic
# topmenu_plugin.rco of the English edition (tools/cli-bench/Fixture.cpp),
# each patch on a file of its own with the text of slot 1 changing from one
# run to the next, their backups in one scratch folder. The two start in
# turn, the order rotating (tools/cli-bench/Timer.cpp), their output to
# /dev/null. Prints the medians side by side and quirnel-cli's ratios
# against the floor. Goal: at most 1.2 times the floor, so that a script that
# runs it over a hundred files waits on the disk, not on start-up.
# Builds optimised (Release) into build-bench-cli/. A benchmark, not a test:
# test.sh does not run it. Usage: tools/bench-cli.sh [runs of each] (200).
# Ends with 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}

build=build-bench-cli
[ -f "$build/CMakeCache.txt" ] || cmake -S tools/cli-bench -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quirnel-cli cli-bench-floor cli-bench-fixture cli-bench-timer >/dev/null
cli=$build/quirnel/cli/quirnel-cli
floor=$build/cli-bench-floor
timer=$build/cli-bench-timer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data  # where quirnel-cli keeps the backups
backups=$XDG_DATA_HOME/Quirnel/Backups
mkdir -p "$work/read" "$work/cli" "$work/floor"
"$build/cli-bench-fixture" "$work/read/topmenu_plugin.rco"
cp "$work/read/topmenu_plugin.rco" "$work/cli/"
cp "$work/read/topmenu_plugin.rco" "$work/floor/"

# The two do the same work: the same captions out, the same bytes written.
# (One after the other: each holds the file for its exclusive use.)
"$cli" captions "$work/read/topmenu_plugin.rco" --edition en >"$work/cli.txt"
"$floor" captions "$work/read/topmenu_plugin.rco" >"$work/floor.txt"
cmp -s "$work/cli.txt" "$work/floor.txt" || { echo "quirnel-cli and its floor print other captions" >&2; exit 1; }

captions=$("$timer" "$runs" -- "$cli" captions "$work/read/topmenu_plugin.rco" --edition en \
                             -- "$floor" captions "$work/read/topmenu_plugin.rco")
patch=$("$timer" "$runs" -- "$cli" patch "$work/cli/topmenu_plugin.rco" --edition en --slot 1=@ --yes \
                          -- "$floor" patch "$work/floor/topmenu_plugin.rco" @ "$backups")
cmp -s "$work/cli/topmenu_plugin.rco" "$work/floor/topmenu_plugin.rco" ||
  { echo "quirnel-cli and its floor patched the file otherwise" >&2; exit 1; }

echo "quirnel-cli against its floor (a bare program making the same core calls), $runs runs each, medians:"
awk -v cc="$(sed -n 1p <<<"$captions")" -v fc="$(sed -n 2p <<<"$captions")" \
    -v cp="$(sed -n 1p <<<"$patch")" -v fp="$(sed -n 2p <<<"$patch")" 'BEGIN {
  printf "  captions: quirnel-cli %.3f ms, floor %.3f ms\n", cc / 1000, fc / 1000
  printf "  patch:    quirnel-cli %.3f ms, floor %.3f ms\n", cp / 1000, fp / 1000
  printf "  captions ratio: %.2f against the floor (goal at most 1.20)\n", cc / fc
  printf "  patch ratio:    %.2f against the floor (goal at most 1.20)\n", cp / fp
  exit (cc / fc > 1.2 || cp / fp > 1.2) ? 1 : 0
}'
