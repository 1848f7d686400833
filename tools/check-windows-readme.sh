#!/usr/bin/env bash
# Checks the README.txt of the Windows package: in the zip given, or without
# one in a zip made as tools/package-windows.sh makes it (README.txt alone).
# The text must name the backups folder and the registry key of Windows' file
# dialog as README.md names them for Windows, and quirnel-cli.exe, and end
# every line in CR LF. A zip given must also hold quirnel.exe and, beside it,
# quirnel-cli.exe, built as a console program without Qt.
set -euo pipefail
zip=${1:-}
[ -z "$zip" ] || zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ -z "$zip" ]; then
  mkdir "$scratch/stage"
  tools/windows-readme.sh "$scratch/stage/README.txt"
  zip=$scratch/package.zip
  (cd "$scratch/stage" && cmake -E tar cf ../package.zip --format=zip README.txt)
fi
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
text=$scratch/unpacked/README.txt
[ -f "$text" ] || { echo "no README.txt in $zip"; exit 1; }

status=0
# README.md: "- on Windows `%LOCALAPPDATA%\Quirnel\Backups`." and the key in backquotes.
backups=$(sed -n 's/^- on Windows `\([^`]*\)`.*/\1/p' README.md)
dialog_key=$(grep -o '`HKEY_CURRENT_USER\\[^`]*\\ComDlg32`' README.md | tr -d '`' | head -n 1)
[ -n "$backups" ] || { echo "README.md names no backups folder for Windows"; status=1; }
[ -n "$dialog_key" ] || { echo "README.md names no registry key of Windows' file dialog"; status=1; }
plain=$(tr -d '\r' <"$text")
for fact in "$backups" "$dialog_key" quirnel-cli.exe; do
  [ -z "$fact" ] || grep -qF -- "$fact" <<<"$plain" || { echo "README.txt in $zip does not name $fact"; status=1; }
done
if grep -qv $'\r$' "$text"; then echo "README.txt in $zip has lines without CR LF"; status=1; fi
if [ -n "${1:-}" ]; then
  for program in quirnel.exe quirnel-cli.exe; do
    [ -f "$scratch/unpacked/$program" ] || { echo "no $program in $zip"; status=1; }
  done
  # The PE header's subsystem: "Windows CUI" for a console program, "Windows
  # GUI" for one that a console would not wait for and whose output it drops.
  objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
  if [ -f "$scratch/unpacked/quirnel-cli.exe" ]; then
    subsystem=$("$objdump" -p "$scratch/unpacked/quirnel-cli.exe" | sed -n 's/^Subsystem.*(\(.*\))$/\1/p')
    [ "$subsystem" = "Windows CUI" ] ||
      { echo "quirnel-cli.exe in $zip is not a console program: ${subsystem:-no subsystem}"; status=1; }
    # No Qt in it (it decodes with FFmpeg): a static Qt Core brings the name
    # of its application class along, which the window's program has.
    if grep -q QCoreApplication "$scratch/unpacked/quirnel-cli.exe"; then
      echo "quirnel-cli.exe in $zip holds Qt"; status=1
    fi
    if [ -f "$scratch/unpacked/quirnel.exe" ] && ! grep -q QCoreApplication "$scratch/unpacked/quirnel.exe"; then
      echo "quirnel.exe in $zip holds no Qt Core: the check for Qt in quirnel-cli.exe finds nothing"; status=1
    fi
  fi
fi
[ $status -eq 0 ] && echo "README.txt in $(basename "$zip") names $backups, $dialog_key and quirnel-cli.exe"
exit $status
