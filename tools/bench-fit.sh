#!/usr/bin/env bash
# Benchmarks the fit view with a 5-minute 44.1 kHz stereo MP3 (music-like: a
# chord and noise, 192 kbit/s), chosen for an opening_plugin.rco whose sound
# is at 44100 Hz (tests/FitViewBenchmark.cpp). Goals:
# - the view drawn at most 1.2 times the file's own decoding after the choice;
# - the peak memory that road adds at most 1.5 times the decoded samples;
# - each move of the window (by a key, by a drag step) redrawn within 16 ms;
# - Play pressed straight after a move hands the part, made again, encoded
#   and decoded back, to the audio server within 150 ms.
# Playback goes to an audio server of its own with a null sink
# (tools/audio-server.sh). The window is drawn by Qt's offscreen platform.
# Builds the benchmark as the program is built (RelWithDebInfo) into
# build-bench/. A benchmark, not a test: test.sh does not run it.
# Options: --runs N (7). Ends with 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=7
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
  esac
done

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fit_view_benchmark quirnel_decoder quirnel_sound >/dev/null

work=$(mktemp -d)
audio=$(mktemp -d /tmp/quirnel-bench-audio.XXXXXX)
trap 'tools/audio-server.sh stop "$audio"; rm -rf "$work"' EXIT
echo "Making a 5-minute MP3 with ffmpeg..."
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=220:sample_rate=44100:duration=300" -f lavfi \
  -i "sine=frequency=277:sample_rate=44100:duration=300" -f lavfi -i "anoisesrc=r=44100:a=0.05:d=300" \
  -filter_complex "[0][1][2]amix=inputs=3,aformat=channel_layouts=stereo" -b:a 192k "$work/song.mp3"
tools/audio-server.sh start "$audio"
PULSE_SERVER="unix:$audio/native" "$build/tests/fit_view_benchmark" "$work/song.mp3" "$runs"
