#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quirnel.
cd "$(dirname "$0")"
source tools/setup.sh
if [ -x build/app/quirnel ]; then
  exec build/app/quirnel
fi
echo "Built the core; the window is not part of this build yet."
