# Installs what the build needs, then configures and builds into build/.
# Sourced by run.sh and test.sh; safe to run again, and quick when all is there.
# With build_targets set (run.sh), only those targets are built; otherwise
# everything, the tests included.
set -euo pipefail

# The build, the window's fonts, Qt Multimedia with the GStreamer plugins
# that play sound (its PulseAudio sink is in -good), FFmpeg's libraries that
# decode sound files (libavformat, libavcodec, libswresample with the SoX
# resampler) and libebur128, which measures loudness, found by pkg-config,
# what checks and builds the Debian package, help2man, which makes
# quirnel-cli's manual page from its --help, ffmpeg, the outside reader of
# the VAG sounds the codec's tests make (the sound tests make their files of
# every format with it too), and time, with which tools/bench-convert.sh
# measures the ffmpeg program.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-multimedia-dev gstreamer1.0-plugins-base
          gstreamer1.0-plugins-good libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libebur128-dev
          libgtest-dev fonts-liberation desktop-file-utils appstream dpkg-dev file help2man ffmpeg time)

source tools/install-missing.sh
install_missing "${packages[@]}" ${extra_packages[@]+"${extra_packages[@]}"}

[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
cmake --build build ${build_targets[@]+--target "${build_targets[@]}"}
