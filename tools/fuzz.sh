#!/usr/bin/env bash
# Fuzzes the menu reader with libFuzzer for a bounded time, starting from the
# seed files in tests/fuzz/corpus. Usage: tools/fuzz.sh [seconds]   (default 60)
# New inputs that the fuzzer finds stay in build-fuzz/corpus; a crashing input
# is written to build-fuzz/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

source tools/install-missing.sh
install_missing clang libclang-rt-14-dev

out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  tests/fuzz/MenuReaderFuzz.cpp fileio/File.cpp backups/Backups.cpp menutext/LanguageProfile.cpp menutext/MenuString.cpp \
  menutext/MenuFile.cpp -o "$out/menu_reader_fuzz"
# Files reach past the last menu string at byte 24808, so inputs may be that long.
"$out/menu_reader_fuzz" -max_total_time="$seconds" -max_len=32768 -artifact_prefix="$out/" \
  -print_final_stats=1 "$out/corpus" tests/fuzz/corpus 2>&1 | tee "$out/fuzz.log" | grep -E '^(#[0-9]+\s+(INITED|DONE)|stat::number_of_executed_units|Done|==)' || true
grep -q '^Done ' "$out/fuzz.log"
