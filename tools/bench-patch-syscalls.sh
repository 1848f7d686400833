#!/usr/bin/env bash
# Counts the system calls a menu patch makes on topmenu_plugin.rco, under
# strace, against the floor of 25: one open, the type check (fstat), the
# lock, one write per caption (20), the flush and the close. The check of
# the strings before the writes, and the read for the backup, come on top;
# the goal is at most 1.1 times the floor. Calls on other files (the backup,
# its folder) are not counted. Builds the driver (tests/PatchSyscalls.cpp)
# into build/. A benchmark, not a test: test.sh does not run it.
# Usage: tools/bench-patch-syscalls.sh [patches]   (default 5)
# Ends with 1 when a patch misses the goal.
set -euo pipefail
cd "$(dirname "$0")/.."
patches=${1:-5}
floor=25

source tools/install-missing.sh
install_missing strace

[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target patch_syscalls >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
menu=$work/topmenu_plugin.rco
# -y shows each descriptor with the file it names: "3</tmp/.../topmenu_plugin.rco>".
strace -f -y -e trace=file,desc -o "$work/trace" build/tests/patch_syscalls "$work" "$patches" 2>/dev/null

# The calls on the menu file between each pair of marks, by name.
awk -v menu="$menu" -v floor="$floor" '
  /write\(2<[^>]*>, "patch begins/ { inside = 1; calls = 0; delete names; next }
  /write\(2<[^>]*>, "patch ends/ {
    inside = 0; n++
    line = ""
    for (name in names) line = line sprintf(" %s %d", name, names[name])
    printf "patch %d: %d calls on the menu file (%s )\n", n, calls, line
    if (calls > worst) worst = calls
    next
  }
  inside && (index($0, "\"" menu "\"") || index($0, "<" menu ">")) {
    name = $0; sub(/^[0-9]+ +/, "", name); sub(/\(.*/, "", name)
    names[name]++; calls++
  }
  END {
    if (n == 0) { print "no patch found in the trace"; exit 2 }
    ratio = worst / floor
    printf "Patch: at most %d system calls on the menu file, floor %d: ratio %.2f (goal at most 1.10)\n", worst, floor, ratio
    exit ratio <= 1.10 ? 0 : 1
  }' "$work/trace"
