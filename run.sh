#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quirnel.
cd "$(dirname "$0")"
source tools/setup.sh
exec build/app/quirnel
