// The 48-byte header that starts every VAG sound image. Its numbers are
// big-endian: "VAGp", a version, 4 reserved bytes, the size of the data after
// the header, the sample rate, 12 reserved bytes and a 16-byte name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vagcodec {

inline constexpr std::size_t HeaderSize = 48;
inline constexpr std::size_t MagicSize = 4;
inline constexpr std::uint32_t DefaultVersion = 0x20;

struct VagHeader {
    std::uint32_t version = DefaultVersion;
    std::uint32_t dataSize = 0;     // bytes of ADPCM data after the header
    std::uint32_t sampleRate = 0;   // samples a second
    std::array<char, 16> name{};    // zero-padded, not necessarily terminated
};

// The sample rates a VAG sound may plausibly have. A rate of 0 gives none
// (the sound then has no length and does not play, and a conversion takes
// 44100 Hz); any other rate outside the range is read from a damaged or
// forged header, and nothing is computed from it.
inline constexpr std::uint32_t LowestPlausibleRate = 1000;
inline constexpr std::uint32_t HighestPlausibleRate = 96000;
inline bool IsPlausibleRate(std::uint32_t rate) { return rate >= LowestPlausibleRate && rate <= HighestPlausibleRate; }

// True when the bytes begin with "VAGp" (at least 4 bytes are needed).
bool StartsWithVagMagic(std::span<const unsigned char> bytes);

// The header of a VAG image: nothing when fewer than 48 bytes are given or
// they do not begin with "VAGp".
std::optional<VagHeader> ParseVagHeader(std::span<const unsigned char> bytes);

// The 48 bytes of a header, reserved bytes zero.
std::array<unsigned char, HeaderSize> MakeVagHeader(const VagHeader& header);

// The name field as text, up to its first zero byte.
std::string NameText(const VagHeader& header);

}  // namespace vagcodec
