#!/usr/bin/env bash
# Renders the PNG and ICO icons from packaging/icons/quirnel.svg, and the raw
# RGBA pixels of the sizes that make the window's own icon (compiled into the
# program, so that nothing is decoded at start). The results are kept in the
# repository, so a build needs neither tool; run this after changing the
# drawing (needs librsvg2-bin and imagemagick).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" quirnel.svg -o "quirnel-$size.png"
done
convert quirnel-16.png quirnel-24.png quirnel-32.png quirnel-48.png quirnel-64.png quirnel-256.png quirnel.ico
for size in 16 24 32 48 64; do
  convert "quirnel-$size.png" -depth 8 "RGBA:quirnel-$size.rgba"
done
