#!/usr/bin/env bash
# Builds the whole suite, the window's tests included, with AddressSanitizer
# and UndefinedBehaviorSanitizer into build-sanitize/ and runs it through
# CTest. A sanitizer report fails its test, and so the run. test.sh calls it
# after the native tests; build/ stays optimised and unsanitized.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-sanitize
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DQUIRNEL_SANITIZE=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
