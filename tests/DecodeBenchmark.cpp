// One conversion of a sound file in a process of its own, without Qt, in
// its two parts: FFmpeg's decoding (soundconversion::DecodeSoundFile, the
// decoder library's loading included) and the program's own VAG encoding.
// tools/bench-convert.sh runs it beside the ffmpeg program on the same file.
// Prints one line: "<decode ms> <encode ms> <samples>".
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "soundconversion/DecoderLibrary.h"
#include "soundconversion/SoundConversion.h"
#include "vagcodec/VagCodec.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOUND_FILE SAMPLE_RATE\n", argv[0]);
        return 2;
    }
    soundconversion::SetDecoderLibraryFolder(QUIRNEL_TEST_DECODER_DIR);
    const auto rate = static_cast<std::uint32_t>(std::stoul(argv[2]));
    using Clock = std::chrono::steady_clock;
    const auto milliseconds = [](Clock::duration duration) {
        return std::chrono::duration<double, std::milli>(duration).count();
    };
    try {
        const Clock::time_point start = Clock::now();
        const std::vector<std::int16_t> samples = soundconversion::DecodeSoundFile(argv[1], rate, {});
        const Clock::time_point decoded = Clock::now();
        const std::vector<unsigned char> image = vagcodec::EncodeVag(samples, rate, "ColdBoot.aif");
        const Clock::time_point encoded = Clock::now();
        std::printf("%.1f %.1f %zu\n", milliseconds(decoded - start), milliseconds(encoded - decoded), samples.size());
        return image.empty() ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
