#!/usr/bin/env bash
# Writes the Windows package's README.txt to the file given: the text of
# packaging/windows/README.txt with CR LF line ends, which Windows' Notepad
# before 2018 wants. tools/package-windows.sh and
# tools/check-windows-readme.sh both make it so.
set -euo pipefail
cd "$(dirname "$0")/.."
sed 's/$/\r/' packaging/windows/README.txt >"$1"
