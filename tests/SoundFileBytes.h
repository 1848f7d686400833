// Sound files written byte by byte for the tests of the readers of their
// headers: WAV chunks, and the first frame of an MP3 as LAME writes it.
#pragma once

#include <cstdint>
#include <string>

#include "support/TestSupport.h"

namespace soundfilebytes {

using testsupport::Bytes;

inline void Append(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

inline void AppendLittle(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void AppendBig(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A chunk: its id, its size as given (the body's own when 0xFFFFFFFE), the body.
inline void AppendChunk(Bytes& bytes, const std::string& id, const Bytes& body, std::uint32_t size = 0xFFFFFFFE) {
    Append(bytes, id);
    AppendLittle(bytes, size == 0xFFFFFFFE ? static_cast<std::uint32_t>(body.size()) : size, 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// blockAlign 0: one frame of samples.
inline Bytes FormatChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                         std::uint16_t blockAlign = 0) {
    Bytes body;
    if (blockAlign == 0) blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    AppendLittle(body, tag, 2);
    AppendLittle(body, channels, 2);
    AppendLittle(body, rate, 4);
    AppendLittle(body, rate * blockAlign, 4);
    AppendLittle(body, blockAlign, 2);
    AppendLittle(body, bits, 2);
    return body;
}

// RIFF, WAVE and the chunks given.
inline Bytes Riff(const Bytes& chunks) {
    Bytes bytes;
    Append(bytes, "RIFF");
    AppendLittle(bytes, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    Append(bytes, "WAVE");
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}

// 16-bit mono PCM at 22050 Hz with dataBytes of sound, the data chunk announcing announced bytes.
inline Bytes MonoWav(std::uint32_t dataBytes, std::uint32_t announced) {
    Bytes chunks;
    AppendChunk(chunks, "fmt ", FormatChunk(1, 1, 22050, 16));
    AppendChunk(chunks, "data", Bytes(dataBytes, 0x11), announced);
    return Riff(chunks);
}

struct TagFrame {
    int version = 1;  // 1, 2 or 25
    int channels = 2;
    bool crc = false;
    std::uint32_t frames = 78;
    std::string encoder = "LAME3.100";  // empty: no LAME extension
    std::uint32_t delay = 576, padding = 1080;
    bool xing = true;
};

// The first frame of an MP3 as LAME writes it: a Layer III frame header, zero
// side information, then "Info" with the frame count, a table of contents
// and a quality, then the LAME extension. Without xing, a frame of sound.
inline Bytes Mp3Start(const TagFrame& tag) {
    Bytes bytes;
    const unsigned versionBits = tag.version == 1 ? 3 : tag.version == 2 ? 2 : 0;
    bytes.push_back(0xFF);
    bytes.push_back(static_cast<unsigned char>(0xE0 | versionBits << 3 | 1 << 1 | (tag.crc ? 0 : 1)));
    bytes.push_back(0x50);  // bit rate index 5, sample rate index 0
    bytes.push_back(tag.channels == 1 ? 0xC0 : 0x00);
    if (tag.crc) AppendBig(bytes, 0xABCD, 2);
    const std::size_t side = tag.version == 1 ? (tag.channels == 1 ? 17 : 32) : (tag.channels == 1 ? 9 : 17);
    bytes.insert(bytes.end(), side, 0);
    if (!tag.xing) {
        bytes.insert(bytes.end(), 300, 0x5A);
        return bytes;
    }
    Append(bytes, "Info");
    AppendBig(bytes, 1 | 4 | 8, 4);  // frames, a table of contents, a quality
    AppendBig(bytes, tag.frames, 4);
    bytes.insert(bytes.end(), 100, 7);
    AppendBig(bytes, 60, 4);
    if (!tag.encoder.empty()) {
        Append(bytes, tag.encoder);
        bytes.insert(bytes.end(), 12, 0);  // revision, lowpass, peak, replay gains, flags, bit rate
        AppendBig(bytes, tag.delay << 12 | tag.padding, 3);
        bytes.insert(bytes.end(), 12, 0);
    } else {
        bytes.insert(bytes.end(), 36, 0);
    }
    return bytes;
}

}  // namespace soundfilebytes
