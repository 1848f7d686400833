// The VAG sound codec: PS-ADPCM mono after the 48-byte header (VagHeader.h).
//
// The data is a row of 16-byte blocks. Byte 0 holds the filter (high nibble)
// and the shift (low nibble); byte 1 the flags, whose bit 0 marks the last
// block; bytes 2 to 15 hold 28 signed 4-bit samples, low nibble first. A
// sample is the nibble scaled by the shift plus a prediction from the two
// samples before it, ((s1 * a + s2 * b + 32) >> 6), clamped to 16 bits.
//
// How this codec reads and writes the end of a sound:
// - The encoder flags the last data block with 0x01 ("end"): that block is
//   played, and the sound ends after it. No extra end-marker block follows.
//   ffmpeg's adpcm_psx decoder reads every block the header's data size
//   counts, and the console stops after the flagged block: both play the same
//   samples. (ffmpeg truncates its predictions toward zero instead of adding
//   32 and shifting, and keeps unclamped samples as history, so its samples
//   may differ from this decoder's by a few steps.)
// - The decoder ends after the first block with bit 0 of its flags set. A
//   block whose flags are 0x07 is the end marker some tools write after the
//   sound: it ends the sound and gives no samples (it is never played).
// - A block with a filter number above 4 is not valid data: decoding ends
//   before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vagcodec {

inline constexpr std::size_t BlockSize = 16;
inline constexpr std::size_t SamplesPerBlock = 28;
inline constexpr unsigned char EndFlag = 0x01;        // bit 0 of the flags: the sound ends after this block
inline constexpr unsigned char EndMarkerFlags = 0x07; // a block that ends the sound and is not played

struct DecodedSound {
    std::vector<std::int16_t> samples;
    std::uint32_t sampleRate = 0;
};

// Decodes a VAG image (header + data). Nothing when the image has no VAG
// header. Stops at the block whose flags mark the end, or at the header's
// data size, or where the image ends (an image cut short gives the samples of
// its whole blocks), whichever comes first. The leading silent block that
// most images start with decodes to 28 zero samples like any other block.
std::optional<DecodedSound> DecodeVag(std::span<const unsigned char> image);

// Encodes 16-bit mono samples at a rate to a whole VAG image: header (version
// 0x20, data size, rate, name), a leading silent block, the ADPCM blocks, the
// last block flagged as the end. A short last block is filled up with
// silence. A name longer than 16 bytes is cut to 16.
// Decoded, the image gives 28 zero samples, then the samples (within the
// codec's error), then silence up to the end of the last block.
std::vector<unsigned char> EncodeVag(std::span<const std::int16_t> samples, std::uint32_t sampleRate,
                                     std::string_view name);

// The image size EncodeVag gives for a number of samples (to check it fits a
// room before encoding), and the most samples whose image fits in a room of a
// given number of bytes (0 when not even an empty sound fits).
std::size_t EncodedImageSize(std::size_t sampleCount);
std::size_t MaxSamplesForImageSize(std::size_t imageBytes);

namespace detail {

// How the encoder picks each block's filter, shift and nibbles.
enum class EncoderSearch {
    // Every filter and shift, each nibble rounded to the nearest through the
    // decoder's own arithmetic; the least squared error wins. The reference
    // that EncodeVag must never fall behind, kept for its tests and benchmark.
    FullSearch,
    // The full search, then its winner and runner-up searched again with a
    // beam over the nibbles, which looks ahead to the samples that follow
    // each one. Never worse on a block than the full search from the same
    // history. What EncodeVag uses.
    LookAhead,
};

std::vector<unsigned char> EncodeVagWith(EncoderSearch search, std::span<const std::int16_t> samples,
                                         std::uint32_t sampleRate, std::string_view name);

}  // namespace detail

}  // namespace vagcodec
