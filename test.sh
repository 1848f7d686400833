#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively, again under
# the sanitizers, then the core's tests built for Windows and run under Wine.
cd "$(dirname "$0")"
extra_packages=(g++-mingw-w64-x86-64-posix wine64 googletest)
source tools/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
tools/sanitizer-tests.sh
tools/windows-tests.sh
