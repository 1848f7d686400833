#!/usr/bin/env bash
# Benchmarks the conversion of sound files that are far too long for the
# room: a 1-hour MP3 (128 kbit/s stereo, some 57 MB) and a 2-hour FLAC, both
# of silence, and of two files whose headers would have the program read on
# and on: a 256 MiB WAV whose header was lost to zeros ("RIFF", size
# 0xFFFFFFFF, "WAVE", then zeros: empty chunks to its end) and an Ogg Vorbis
# file whose last 64 KiB are forged page headers; against the floor of
# converting a 1-second WAV. Each is
# converted in a process of its own (tests/SoundConversionBenchmark.cpp), for
# an opening_plugin.rco whose sound is at 44100 Hz, where the room holds
# 4 s. Prints the median wall-clock and processor times from the start of the
# conversion to its result, the median peak memory of the process, and the
# ratios of memory to the floor's. Goals: each long or hostile file refused
# within 1000 ms, with a peak memory at most 1.2 times the floor's.
#
# Then the speed of a conversion: an MP3, a FLAC and a 48 kHz stereo WAV of
# 4 s, converted at 44100 Hz by tests/DecodeBenchmark.cpp (without Qt),
# beside the ffmpeg program's own decoding and resampling of the same file
# (ffmpeg -i FILE -af aresample=resampler=soxr -ac 1 -ar 44100 -f s16le -).
# Prints the medians of our decoding (our process's time less the encoding),
# of the program's, and of our VAG encoding apart, and of both processes'
# peak memory. Goals: our decoding at
# most 1.2 times the program's time (the encoding is ours alone, on top),
# our peak memory at most 1.2 times its.
#
# The files are made with ffmpeg in a temporary folder (half a minute on
# two cores). Builds the benchmark as the program is built (RelWithDebInfo)
# into build-bench/. A benchmark, not a test: test.sh does not run it.
# Options: --runs N (5). Ends with 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
  esac
done

build=build-bench
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target convert_benchmark decode_benchmark quirnel_decoder >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "Making the sound files with ffmpeg..."
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=1:sample_rate=44100" "$work/second.wav"
ffmpeg -loglevel error -y -f lavfi -i "anullsrc=r=44100:cl=stereo" -t 3600 -b:a 128k "$work/hour.mp3"
ffmpeg -loglevel error -y -f lavfi -i "anullsrc=r=44100:cl=stereo" -t 7200 "$work/two-hours.flac"
printf 'RIFF\xff\xff\xff\xffWAVE' >"$work/lost-header.wav"
truncate -s 256M "$work/lost-header.wav"
# The first page of a Vorbis stream at 22050 Hz (the fuzzing's seed), then
# 64 KiB of page headers of its serial, 27 bytes apart: the 255 segments each
# claims are the bytes of the headers after it, so that every page in the
# first half of the tail fits the file and would be checked by its CRC.
head -c 47 tests/fuzz/corpus/sound/ogg-vorbis >"$work/forged-tail.ogg"
forged=$(printf 'OggS\\x00\\xff\\xe8\\x03\\x00\\x00\\x00\\x00\\x00\\x00\\x34\\x12\\x00\\x00'; printf '\\xff%.0s' $(seq 9))
for _ in $(seq 2500); do printf "$forged"; done >>"$work/forged-tail.ogg"
# Four seconds of music-like sound: a chord with noise, in stereo at 48 kHz.
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=220:sample_rate=48000:duration=4" -f lavfi \
  -i "sine=frequency=277:sample_rate=48000:duration=4" -f lavfi -i "anoisesrc=r=48000:a=0.05:d=4" \
  -filter_complex "[0][1][2]amix=inputs=3,aformat=channel_layouts=stereo" "$work/four.wav"
ffmpeg -loglevel error -y -i "$work/four.wav" -b:a 192k "$work/four.mp3"
ffmpeg -loglevel error -y -i "$work/four.wav" "$work/four.flac"

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs the conversion of $1 $runs times: sets outcome, wall, processor, memory (KiB).
measure() {
  local file=$1 lines
  lines=$(for _ in $(seq "$runs"); do QT_QPA_PLATFORM=offscreen "$build/tests/convert_benchmark" "$file" 44100 2>/dev/null; done)
  outcome=$(echo "$lines" | awk '{ print $1 }' | sort -u | paste -sd/)
  wall=$(echo "$lines" | awk '{ print $2 }' | median)
  processor=$(echo "$lines" | awk '{ print $3 }' | median)
  memory=$(echo "$lines" | awk '{ print $4 }' | median)
}

measure "$work/second.wav"
floor_memory=$memory
printf '%-28s %-10s %10s %12s %12s %10s\n' "File ($runs runs each)" Outcome "Wall ms" "Processor ms" "Peak MiB" "Memory"
row() {
  awk -v name="$1" -v outcome="$outcome" -v wall="$wall" -v processor="$processor" -v memory="$memory" \
      -v floor="$floor_memory" 'BEGIN { printf "%-28s %-10s %10.1f %12.1f %12.1f %9.2fx\n", name, outcome, wall, processor, memory / 1024, memory / floor }'
}
# Whether awk finds the condition true for a and b.
holds() { awk -v a="$2" -v b="$3" "BEGIN { exit !($1) }"; }
row "1-second WAV (the floor)"

missed=0
for entry in "hour.mp3:1-hour MP3, $(du -m "$work/hour.mp3" | cut -f1) MB" "two-hours.flac:2-hour FLAC, $(du -m "$work/two-hours.flac" | cut -f1) MB" \
             "lost-header.wav:256 MiB WAV of empty chunks" "forged-tail.ogg:Ogg, 64 KiB of forged pages"; do
  measure "$work/${entry%%:*}"
  row "${entry#*:}"
  [ "$outcome" = refused ] || { echo "  not refused" >&2; missed=1; }
  holds "a <= b" "$wall" 1000 || { echo "  refused after more than 1000 ms" >&2; missed=1; }
  holds "a <= 1.2 * b" "$memory" "$floor_memory" || { echo "  more than 1.2 times the floor's memory" >&2; missed=1; }
done
echo "Goals: refused within 1000 ms (wall), peak memory at most 1.20x the 1-second WAV's."

# Wall ms of a command (to the microsecond) and its peak KiB (by /usr/bin/time).
timed() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/time" "$@" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; echo 0 0; return; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'END { printf "%.1f %d\n", ns / 1e6, $1 }' "$work/time"
}
echo
printf '%-22s %12s %12s %7s %12s %12s %12s %7s\n' "4 s file ($runs runs)" "Ours ms" "ffmpeg ms" Ratio "Encode ms" "Ours MiB" "ffmpeg MiB" Ratio
for file in four.mp3 four.flac four.wav; do
  ours=() theirs=() encode=() ours_memory=() theirs_memory=()
  for _ in $(seq "$runs"); do
    # Our whole process, as the program's is timed; less our encoding, which it does not do.
    read -r total memory < <(timed "$build/tests/decode_benchmark" "$work/$file" 44100)
    read -r _ encode_ms _ <"$work/out"
    decode_ms=$(awk -v t="$total" -v e="$encode_ms" 'BEGIN { print t - e }')
    read -r wall their_memory < <(timed ffmpeg -nostdin -loglevel error -i "$work/$file" \
                                     -af aresample=resampler=soxr -ac 1 -ar 44100 -f s16le -)
    ours+=("$decode_ms") encode+=("$encode_ms") ours_memory+=("$memory") theirs+=("$wall") theirs_memory+=("$their_memory")
  done
  o=$(printf '%s\n' "${ours[@]}" | median) t=$(printf '%s\n' "${theirs[@]}" | median)
  e=$(printf '%s\n' "${encode[@]}" | median)
  om=$(printf '%s\n' "${ours_memory[@]}" | median) tm=$(printf '%s\n' "${theirs_memory[@]}" | median)
  awk -v name="$file" -v o="$o" -v t="$t" -v e="$e" -v om="$om" -v tm="$tm" \
    'BEGIN { printf "%-22s %12.1f %12.1f %6.2fx %12.1f %12.1f %12.1f %6.2fx\n", name, o, t, o / t, e, om / 1024, tm / 1024, om / tm }'
  holds "a <= 1.2 * b" "$o" "$t" || { echo "  decoding more than 1.2 times the ffmpeg program's time" >&2; missed=1; }
  holds "a <= 1.2 * b" "$om" "$tm" || { echo "  more than 1.2 times the ffmpeg program's peak memory" >&2; missed=1; }
done
echo "Goals: our decoding at most 1.20x the ffmpeg program's time (the encoding on top), peak memory at most 1.20x."
echo "(Both times are whole processes, start-up included; ours less its encoding. Peak memory by /usr/bin/time.)"
exit $missed
