#!/usr/bin/env bash
# Installs what is missing, builds the program (and the sound libraries it loads
# when a sound is first shown, played or converted), quirnel-cli and its manual
# page, and starts Quirnel. The tests are built by test.sh.
cd "$(dirname "$0")"
build_targets=(quirnel quirnel_sound quirnel_decoder quirnel-cli quirnel-cli-man)
source tools/setup.sh
exec build/app/quirnel
