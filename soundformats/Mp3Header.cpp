#include "soundformats/Mp3Header.h"

#include <cstring>
#include <vector>

namespace soundformats {

namespace {

constexpr std::size_t FrameHeaderSize = 4, Id3HeaderSize = 10;
// The first frame holds the tag: its longest side information, the Xing
// fields and the LAME extension fit in this much.
constexpr std::size_t TagFrameBytes = 4 + 2 + 32 + 120 + 36;

struct FrameHeader {
    int version;  // 1, 2, or 25 for MPEG-2.5
    std::uint32_t sampleRate;
    std::uint16_t channels;
    bool protectedByCrc;
};

std::optional<FrameHeader> ParseFrameHeader(const unsigned char* at) {
    if (at[0] != 0xFF || (at[1] & 0xE0) != 0xE0) return std::nullopt;
    const int versionBits = (at[1] >> 3) & 3, layerBits = (at[1] >> 1) & 3;
    const int bitrateIndex = at[2] >> 4, rateIndex = (at[2] >> 2) & 3;
    // Layer III (01); version 01 is reserved; bitrates 0 (free) and 15 are not for us.
    if (layerBits != 1 || versionBits == 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    constexpr std::uint32_t Mpeg1Rates[] = {44100, 48000, 32000};
    const int version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    const std::uint32_t rate = Mpeg1Rates[rateIndex] / (version == 1 ? 1 : version == 2 ? 2 : 4);
    const std::uint16_t channels = (at[3] >> 6) == 3 ? 1 : 2;
    return FrameHeader{version, rate, channels, (at[1] & 1) == 0};
}

}  // namespace

std::optional<std::uint64_t> Mp3Info::DecodedSampleCount() const {
    if (!frameCount) return std::nullopt;
    return std::uint64_t{*frameCount} * samplesPerFrame;
}

std::optional<std::uint64_t> Mp3Info::SoundSampleCount() const {
    const std::optional<std::uint64_t> decoded = DecodedSampleCount();
    if (!decoded) return std::nullopt;
    const std::uint64_t around = gapless ? std::uint64_t{gapless->encoderDelay} + gapless->padding : 0;
    return *decoded > around ? *decoded - around : 0;
}

std::uint64_t Id3v2TagSize(std::span<const unsigned char> start) {
    if (start.size() < Id3HeaderSize || std::memcmp(start.data(), "ID3", 3) != 0) return 0;
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (start[i] & 0x80) return 0;  // sizes are "syncsafe": seven bits a byte
        size = size << 7 | start[i];
    }
    const bool footer = (start[5] & 0x10) != 0;
    return Id3HeaderSize + size + (footer ? Id3HeaderSize : 0);
}

std::optional<Mp3Info> ReadMp3Header(const ReadAt& read, std::uint64_t fileSize) {
    const std::uint64_t tag = Id3v2TagSize(ReadUpTo(read, 0, Id3HeaderSize));
    if (tag + FrameHeaderSize > fileSize) return std::nullopt;
    const std::vector<unsigned char> frame = ReadUpTo(read, tag, TagFrameBytes);
    if (frame.size() < FrameHeaderSize) return std::nullopt;
    const std::optional<FrameHeader> header = ParseFrameHeader(frame.data());
    if (!header) return std::nullopt;

    Mp3Info info;
    info.firstFrame = tag;
    info.sampleRate = header->sampleRate;
    info.channels = header->channels;
    info.samplesPerFrame = header->version == 1 ? 1152 : 576;

    // The tag follows the side information, whose size depends on the
    // version and the channels.
    const std::size_t sideInformation =
        header->version == 1 ? (header->channels == 1 ? 17 : 32) : (header->channels == 1 ? 9 : 17);
    std::size_t at = FrameHeaderSize + (header->protectedByCrc ? 2 : 0) + sideInformation;
    if (at + 8 > frame.size() || (std::memcmp(&frame[at], "Xing", 4) != 0 && std::memcmp(&frame[at], "Info", 4) != 0))
        return info;
    const std::uint32_t flags = BigEndian(&frame[at + 4], 4);
    at += 8;
    // Present fields, in order: frames, bytes, a table of contents, a quality.
    if (flags & 1) {
        if (at + 4 > frame.size()) return info;
        info.frameCount = BigEndian(&frame[at], 4);
        at += 4;
    }
    if (flags & 2) at += 4;
    if (flags & 4) at += 100;
    if (flags & 8) at += 4;

    // The LAME extension: a 9-character encoder version ("LAME3.100",
    // "Lavc59.37"), then at byte 21 the delay and the padding, 12 bits each.
    if (at + 24 > frame.size()) return info;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = frame[at + i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return info;
    }
    const std::uint32_t delayAndPadding = BigEndian(&frame[at + 21], 3);
    info.gapless = Mp3Info::Gapless{delayAndPadding >> 12, delayAndPadding & 0xFFF};
    return info;
}

}  // namespace soundformats
