#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively, again under
# the sanitizers, then the program and its tests built for Windows and run
# under Wine (the first run on a machine also builds FFmpeg, the SoX
# resampler and libebur128 for Windows, about 3 to 7 minutes,
# tools/build-windows-ffmpeg.sh, and Qt for Windows, about 30 minutes,
# tools/build-windows-qt.sh).
cd "$(dirname "$0")"
# The sound tests play through an audio server of their own (PulseAudio with a
# null sink, recorded with parec). PulseAudio is for the tests only: a desktop
# has its own sound server. For Windows: the compiler, Wine with its fonts, and
# a virtual display for the program's own window; Qt Shader Tools' host part,
# which bakes Qt Multimedia's shaders when Qt for Windows is built; nasm,
# which assembles FFmpeg's x86 code when FFmpeg for Windows is built. Clang
# and its runtime for the brief fuzzing of every reader of outside bytes.
extra_packages=(g++-mingw-w64-x86-64-posix qt6-shadertools-dev nasm wine64 fonts-wine googletest pulseaudio
                pulseaudio-utils xvfb xdotool x11-utils clang libclang-rt-14-dev)
source tools/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
tools/fuzz.sh --brief
tools/sanitizer-tests.sh
tools/windows-tests.sh
