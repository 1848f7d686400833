#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
cd "$(dirname "$0")"
source tools/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
