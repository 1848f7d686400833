/*
 * Reads and writes the fixed-size VAG header. A header is accepted only when the buffer is at
 * least HeaderSize long and opens with the four magic bytes. The version, data size and sample
 * rate are big-endian 32-bit words at fixed offsets, and the name is copied byte for byte.
 * MakeVagHeader reverses ParseVagHeader, and NameText turns the stored name into text.
 */
#include "vagcodec/VagHeader.h"

#include <algorithm>
#include <cstring>

namespace vagcodec {
namespace {

constexpr unsigned char Magic[MagicSize] = {'V', 'A', 'G', 'p'};
constexpr std::size_t VersionAt = 4, DataSizeAt = 12, SampleRateAt = 16, NameAt = 32;

// Byte at comes first as the most significant byte, so 00 00 01 02 gives 258. The caller must keep
// at + 3 inside bytes.
std::uint32_t ReadBigEndian(std::span<const unsigned char> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           std::uint32_t{bytes[at + 3]};
}

void WriteBigEndian(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

}  // namespace

bool StartsWithVagMagic(std::span<const unsigned char> bytes) {
    return bytes.size() >= MagicSize && std::equal(Magic, Magic + MagicSize, bytes.begin());
}

std::optional<VagHeader> ParseVagHeader(std::span<const unsigned char> bytes) {
    // Checking the size first keeps every fixed-offset read below within bytes.
    if (bytes.size() < HeaderSize || !StartsWithVagMagic(bytes)) return std::nullopt;
    VagHeader header;
    header.version = ReadBigEndian(bytes, VersionAt);
    header.dataSize = ReadBigEndian(bytes, DataSizeAt);
    header.sampleRate = ReadBigEndian(bytes, SampleRateAt);
    // The name is copied raw, padding zeros included. NameText trims them.
    std::memcpy(header.name.data(), bytes.data() + NameAt, header.name.size());
    return header;
}

std::array<unsigned char, HeaderSize> MakeVagHeader(const VagHeader& header) {
    // The array starts zeroed, so every byte no field writes stays zero.
    std::array<unsigned char, HeaderSize> bytes{};
    std::copy(Magic, Magic + MagicSize, bytes.begin());
    WriteBigEndian(&bytes[VersionAt], header.version);
    WriteBigEndian(&bytes[DataSizeAt], header.dataSize);
    WriteBigEndian(&bytes[SampleRateAt], header.sampleRate);
    std::memcpy(&bytes[NameAt], header.name.data(), header.name.size());
    return bytes;
}

std::string NameText(const VagHeader& header) {
    // A name that fills every byte with no zero byte comes back whole.
    const auto end = std::find(header.name.begin(), header.name.end(), '\0');
    return std::string(header.name.begin(), end);
}

}  // namespace vagcodec
