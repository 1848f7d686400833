#!/usr/bin/env bash
# Fuzzes every reader of outside bytes with libFuzzer, each target from its
# seed files in tests/fuzz/corpus/TARGET:
#   menu    the menu reader (tests/fuzz/MenuReaderFuzz.cpp)
#   sound   a sound file's header: WAV chunks, MP3 tags, FLAC and Ogg lengths
#   vag     the VAG header and decoder
#   backup  what a backup holds, under each name the backups list knows, and
#           what a copy's record says
#   decoder the whole decoder, FFmpeg's demuxers and decoders through the
#           program's own I/O, each run within 10 s and 1 GiB
# Usage: tools/fuzz.sh [seconds] [target...]   each target for that long (60)
#        tools/fuzz.sh --brief                 each for a few seconds from its
#                                              seeds alone, as ./test.sh runs it
# A long run keeps the new inputs the fuzzer finds in build-fuzz/corpus/TARGET;
# a brief one keeps none. A crashing input is written to build-fuzz/ and the
# script fails.
set -euo pipefail
cd "$(dirname "$0")/.."

brief=
seconds=60
if [ "${1:-}" = --brief ]; then
  brief=1 seconds=3
  shift
elif [ $# -gt 0 ]; then
  seconds=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(menu sound vag backup decoder)

source tools/install-missing.sh
install_missing clang libclang-rt-14-dev pkg-config libavformat-dev libavcodec-dev libswresample-dev libavutil-dev

out=build-fuzz
mkdir -p "$out"
core=(fileio/File.cpp fileio/FileIdentity.cpp backups/BackupCleanUp.cpp backups/BackupFiles.cpp backups/BackupGuard.cpp
      backups/BackupIndex.cpp backups/BackupList.cpp backups/BackupNames.cpp backups/BackupRecordFile.cpp
      backups/BackupRestore.cpp backups/BackupStore.cpp backups/Sha256.cpp backupinfo/BackupInfo.cpp menutext/LanguageProfile.cpp
      menutext/MenuString.cpp menutext/MenuFile.cpp startsound/StartupSound.cpp startsound/SoundCopy.cpp
      soundformats/ByteSource.cpp soundformats/WavHeader.cpp soundformats/Mp3Header.cpp
      soundformats/StatedLength.cpp soundformats/SoundFacts.cpp vagcodec/VagCodec.cpp vagcodec/VagHeader.cpp)
flags=(-std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)

# The core, built once for every target; again only when a source is newer.
mkdir -p "$out/core"
objects=()
for source in "${core[@]}"; do
  object=$out/core/${source//\//_}.o
  if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ -n "$(find "$(dirname "$source")" -name '*.h' -newer "$object")" ]; then
    clang++ "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$source" -o "$object"
  fi
  objects+=("$object")
done

failed=0
for target in "${targets[@]}"; do
  extra=() limits=()
  case $target in
    menu) program=MenuReaderFuzz max_len=32768 ;;    # files reach past the last menu string at byte 24808
    sound) program=SoundHeaderFuzz max_len=81920 ;;  # past the Ogg tail of 64 KiB
    vag) program=VagFuzz max_len=102400 ;;           # a whole VAG image of the opening file's room
    backup) program=BackupInfoFuzz max_len=262144 ;; # a whole opening_plugin.rco
    decoder) program=DecoderFuzz max_len=65536       # FFmpeg's own libraries, not instrumented
      extra=(soundconversion/FfmpegInput.cpp soundconversion/FfmpegDecoding.cpp
             $(pkg-config --libs libavformat libavcodec libswresample libavutil))
      limits=(-timeout=10 -rss_limit_mb=1024) ;;
    *) echo "unknown target: $target" >&2; exit 2 ;;
  esac
  clang++ "${flags[@]}" "tests/fuzz/$program.cpp" "${objects[@]}" "${extra[@]}" -o "$out/${target}_fuzz"
  if [ -n "$brief" ]; then
    corpus=$(mktemp -d)
  else
    corpus=$out/corpus/$target
    mkdir -p "$corpus"
  fi
  echo "== $target, ${seconds} s"
  status=0
  "$out/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" "${limits[@]}" -artifact_prefix="$out/${target}-" \
    -print_final_stats=1 "$corpus" "tests/fuzz/corpus/$target" >"$out/$target.log" 2>&1 || status=$?
  [ -z "$brief" ] || rm -rf "$corpus"
  grep -E '^(#[0-9]+\s+(INITED|DONE)|stat::number_of_executed_units|Done|==)' "$out/$target.log" || true
  if [ $status -ne 0 ] || ! grep -q '^Done ' "$out/$target.log"; then
    echo "$target: the fuzzer failed; its log is $out/$target.log" >&2
    grep -E '^(==|SUMMARY|artifact_prefix|Test unit written)' "$out/$target.log" >&2 || true
    failed=1
  fi
done
exit $failed
