# Installs what the build needs, then configures and builds into build/.
# Sourced by run.sh and test.sh; safe to run again, and quick when all is there.
# With build_targets set (run.sh), only those targets are built; otherwise
# everything, the tests included.
set -euo pipefail

# The build, the window's fonts, Qt Multimedia with the GStreamer plugins that
# decode WAV, FLAC, Ogg Vorbis and MP3 (mpg123 is in -good), what checks and
# builds the Debian package, help2man, which makes quirnel-cli's manual page
# from its --help, and ffmpeg, the outside reader of the VAG sounds
# the codec's tests make (the sound tests make their FLAC, Ogg and MP3 files
# with it too).
packages=(cmake ninja-build g++ qt6-base-dev qt6-multimedia-dev gstreamer1.0-plugins-base
          gstreamer1.0-plugins-good libgtest-dev fonts-liberation desktop-file-utils appstream dpkg-dev file
          help2man ffmpeg)

source tools/install-missing.sh
install_missing "${packages[@]}" ${extra_packages[@]+"${extra_packages[@]}"}

[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
cmake --build build ${build_targets[@]+--target "${build_targets[@]}"}
