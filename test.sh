#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively, again under
# the sanitizers, then the core's tests built for Windows and run under Wine.
cd "$(dirname "$0")"
# The sound tests play through an audio server of their own (PulseAudio with a
# null sink, recorded with parec). PulseAudio is for the tests only: a desktop
# has its own sound server.
extra_packages=(g++-mingw-w64-x86-64-posix wine64 googletest pulseaudio pulseaudio-utils)
source tools/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
tools/sanitizer-tests.sh
tools/windows-tests.sh
