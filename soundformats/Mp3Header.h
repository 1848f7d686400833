// The start of an MP3 file: an ID3v2 tag, if any, then the first MPEG audio
// frame, which in files from LAME and its kin (ffmpeg among them) is no sound
// but a Xing or Info tag: the number of frames, and in its LAME extension the
// encoder's delay and padding. The sound's length, which the file states,
// is the frames' samples less those; FFmpeg's decoder leaves them out itself.
#pragma once

#include <cstdint>
#include <optional>

#include "soundformats/ByteSource.h"

namespace soundformats {

struct Mp3Info {
    std::uint64_t firstFrame = 0;        // where the first frame begins
    std::uint32_t sampleRate = 0;
    std::uint32_t samplesPerFrame = 0;   // 1152, or 576 for MPEG-2 and 2.5 Layer III
    std::uint16_t channels = 0;
    // From a Xing or Info tag: the frames of sound after it.
    std::optional<std::uint32_t> frameCount;
    // From its LAME extension: samples before and after the sound.
    struct Gapless {
        std::uint32_t encoderDelay = 0;
        std::uint32_t padding = 0;
    };
    std::optional<Gapless> gapless;

    // The samples a decoder gives: every frame's.
    std::optional<std::uint64_t> DecodedSampleCount() const;
    // The source's own length: the decoded samples less delay and padding.
    std::optional<std::uint64_t> SoundSampleCount() const;
};

// The size of an ID3v2 tag at the start of the bytes (header, body and
// footer); 0 without one.
std::uint64_t Id3v2TagSize(std::span<const unsigned char> start);

// Nothing when the file does not start (after an ID3v2 tag) with an MPEG
// Layer III frame header.
std::optional<Mp3Info> ReadMp3Header(const ReadAt& read, std::uint64_t fileSize);

}  // namespace soundformats
