#!/usr/bin/env bash
# Builds the Debian package in the given build folder, unpacks it into a
# scratch root, and checks that each file sits where the desktop looks for it
# and that the dependencies were computed from the binary; quirnel-cli beside
# the program, on the standard library alone, with its manual page.
set -euo pipefail
build=$1
cd "$build"
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
package=$(ls -t quirnel_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"

status=0
for file in usr/bin/quirnel \
            usr/bin/quirnel-cli \
            usr/share/man/man1/quirnel-cli.1.gz \
            usr/share/applications/quirnel.desktop \
            usr/share/metainfo/org.example.Quirnel.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/quirnel.svg \
            usr/share/icons/hicolor/48x48/apps/quirnel.png \
            usr/share/icons/hicolor/256x256/apps/quirnel.png; do
  [ -f "$root/$file" ] || { echo "missing from $package: /$file"; status=1; }
done
[ -x "$root/usr/bin/quirnel" ] || { echo "/usr/bin/quirnel is not executable"; status=1; }
[ -x "$root/usr/bin/quirnel-cli" ] || { echo "/usr/bin/quirnel-cli is not executable"; status=1; }
# Read whole before it is searched: grep -q would end the pipe early.
cli_qt=$(objdump -p "$root/usr/bin/quirnel-cli" | sed -n 's/^ *NEEDED *\(.*Qt.*\)/\1/p')
[ -z "$cli_qt" ] || { echo "/usr/bin/quirnel-cli links Qt:" $cli_qt; status=1; }
# The manual page, as man shows it, names every command that --help names.
man_page=$root/usr/share/man/man1/quirnel-cli.1.gz
if [ -f "$man_page" ]; then
  if command -v man >/dev/null; then
    shown=$(MANWIDTH=100 man -l "$man_page" 2>/dev/null | col -b)
  else
    shown=$(zcat "$man_page")
  fi
  grep -q 'quirnel-cli' <<<"$shown" || { echo "the manual page does not name quirnel-cli"; status=1; }
  commands=$("$root/usr/bin/quirnel-cli" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
  [ -n "$commands" ] || { echo "quirnel-cli --help names no command"; status=1; }
  for command in $commands; do
    grep -qE "^[[:space:]]*$command( |$)" <<<"$shown" ||
      { echo "the manual page does not name the command $command"; status=1; }
  done
fi
# The audio system's side is a library of its own that the program loads when
# it first needs sound: the program itself does not link Qt Multimedia.
sound_library=$(cd "$root" && find usr/lib -path '*/quirnel/libquirnel_sound.so' 2>/dev/null | head -n 1)
[ -n "$sound_library" ] || { echo "missing from $package: libquirnel_sound.so below /usr/lib"; status=1; }
# So is the conversion of sound files' decoder.
decoder_library=$(cd "$root" && find usr/lib -path '*/quirnel/libquirnel_decoder.so' 2>/dev/null | head -n 1)
[ -n "$decoder_library" ] || { echo "missing from $package: libquirnel_decoder.so below /usr/lib"; status=1; }
if grep -q 'NEEDED.*Multimedia' <<<"$(objdump -p "$root/usr/bin/quirnel")"; then
  echo "/usr/bin/quirnel links Qt Multimedia"; status=1
fi
depends=$(dpkg-deb -f "$package" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || { echo "Depends lacks Qt Widgets: $depends"; status=1; }
grep -q 'libc6' <<<"$depends" || { echo "Depends lacks libc6: $depends"; status=1; }
grep -q 'libqt6multimedia6' <<<"$depends" || { echo "Depends lacks Qt Multimedia: $depends"; status=1; }
for library in libavformat libavcodec libswresample libebur128; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library (the decoder library's): $depends"; status=1; }
done
recommends=$(dpkg-deb -f "$package" Recommends)
grep -q 'gstreamer1.0-plugins-good' <<<"$recommends" || { echo "Recommends lacks the GStreamer plugins: $recommends"; status=1; }
[ "$(dpkg-deb -f "$package" Version)" = "0.2" ] || { echo "wrong version"; status=1; }
unexpected=$(cd "$root" && find . -type f | grep -v -e '^./usr/bin/' -e '^./usr/share/' -e '^./usr/lib/\([^/]*/\)\?quirnel/' || true)
[ -z "$unexpected" ] || { echo "files outside /usr/bin, /usr/share and the library folder: $unexpected"; status=1; }
[ $status -eq 0 ] && echo "$package: $(cd "$root" && find . -type f | wc -l) files; Depends: $depends"
exit $status
