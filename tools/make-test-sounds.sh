#!/usr/bin/env bash
# Makes the sound files of the sound tests' table of formats (tests/
# SoundTest.cpp, everyFormatConverts) in the folder given, each from one
# synthetic sound with the ffmpeg program: a second of a 440 Hz tone at
# 48000 Hz, in stereo. The Linux tests run it themselves; for the Windows
# tests under Wine, which cannot run the host's ffmpeg, it is run first and
# the folder given to them as QUIRNEL_TEST_SOUNDS.
# Usage: tools/make-test-sounds.sh FOLDER
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 FOLDER" >&2; exit 2; }
folder=$1
mkdir -p "$folder"
# name: ffmpeg's output options
while IFS=: read -r name options; do
  # shellcheck disable=SC2086  # the options are words
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=1:sample_rate=48000" -ac 2 \
    $options "$folder/$name"
done <<'LIST'
pcm.wav:
float.wav:-c:a pcm_f32le
alaw.wav:-c:a pcm_alaw
mulaw.wav:-c:a pcm_mulaw
ima-adpcm.wav:-c:a adpcm_ima_wav
tone.aiff:
tone.flac:
tone.ogg:
tone.opus:
tone.mp3:
tone.m4a:
tone.aac:
alac.caf:-c:a alac
LIST
