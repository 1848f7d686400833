#include "soundformats/StatedLength.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "soundformats/Mp3Header.h"

namespace soundformats {

namespace {

constexpr std::size_t OggPageHeaderSize = 27;
constexpr std::size_t OggTailSearched = 64 * 1024;

std::uint64_t FlacStart(const ReadAt& read) { return Id3v2TagSize(ReadUpTo(read, 0, 10)); }

// CRC-32 with the polynomial 0x04C11DB7, not reflected, starting at 0: Ogg's.
std::uint32_t OggCrc(std::span<const unsigned char> bytes, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t value = n << 24;
            for (int bit = 0; bit < 8; ++bit) value = value & 0x80000000u ? value << 1 ^ 0x04C11DB7u : value << 1;
            entries[n] = value;
        }
        return entries;
    }();
    for (unsigned char byte : bytes) crc = crc << 8 ^ table[(crc >> 24 ^ byte) & 0xFF];
    return crc;
}

// The size of the whole page that starts at at, if one does there and ends
// within the bytes; its CRC unchecked.
std::optional<std::size_t> OggPageSizeAt(std::span<const unsigned char> bytes, std::size_t at) {
    if (at + OggPageHeaderSize > bytes.size() || std::memcmp(&bytes[at], "OggS", 4) != 0 || bytes[at + 4] != 0)
        return std::nullopt;
    const std::size_t segments = bytes[at + 26];
    if (at + OggPageHeaderSize + segments > bytes.size()) return std::nullopt;
    std::size_t size = OggPageHeaderSize + segments;
    for (std::size_t i = 0; i < segments; ++i) size += bytes[at + OggPageHeaderSize + i];
    if (at + size > bytes.size()) return std::nullopt;
    return size;
}

// Whether the page's CRC is right: over the page with its CRC field as zeros.
bool OggCrcHolds(std::span<const unsigned char> page) {
    constexpr unsigned char Zeros[4] = {};
    const std::uint32_t crc = OggCrc(page.subspan(26), OggCrc(Zeros, OggCrc(page.first(22))));
    return crc == LittleEndian(&page[22], 4);
}

std::uint32_t Serial(std::span<const unsigned char> page) { return LittleEndian(&page[14], 4); }

}  // namespace

bool IsFlac(const ReadAt& read, std::uint64_t fileSize) {
    const std::uint64_t start = FlacStart(read);
    if (start + 4 > fileSize) return false;
    const std::vector<unsigned char> magic = ReadUpTo(read, start, 4);
    return magic.size() == 4 && std::memcmp(magic.data(), "fLaC", 4) == 0;
}

bool IsOgg(const ReadAt& read) {
    const std::vector<unsigned char> magic = ReadUpTo(read, 0, 4);
    return magic.size() == 4 && std::memcmp(magic.data(), "OggS", 4) == 0;
}

std::optional<StatedLength> ReadFlacLength(const ReadAt& read, std::uint64_t fileSize) {
    if (!IsFlac(read, fileSize)) return std::nullopt;
    // The first metadata block is STREAMINFO (type 0), 34 bytes long.
    const std::vector<unsigned char> block = ReadUpTo(read, FlacStart(read) + 4, 4 + 34);
    if (block.size() < 4 + 34 || (block[0] & 0x7F) != 0) return std::nullopt;
    const unsigned char* info = block.data() + 4;
    // From byte 10: 20 bits of sample rate, 3 of channels, 5 of bits per
    // sample, 36 of total samples.
    const std::uint32_t rate = BigEndian(info + 10, 3) >> 4;
    const std::uint64_t total = std::uint64_t{info[13] & 0x0Fu} << 32 | BigEndian(info + 14, 4);
    if (rate == 0 || total == 0) return std::nullopt;
    return StatedLength{total, rate};
}

OggVorbisReading ReadOggVorbisLength(const ReadAt& read, std::uint64_t fileSize) {
    // The first page holds the identification header alone: packet type 1,
    // "vorbis", a version, the channels and the rate.
    const std::vector<unsigned char> start = ReadUpTo(read, 0, 4096);
    const std::optional<std::size_t> firstSize = OggPageSizeAt(start, 0);
    if (!firstSize) return {};
    const std::span<const unsigned char> first = std::span(start).first(*firstSize);
    if (!OggCrcHolds(first)) return {};
    const std::size_t body = OggPageHeaderSize + first[26];
    if (first.size() < body + 16 || first[body] != 1 || std::memcmp(&first[body + 1], "vorbis", 6) != 0) return {};
    const std::uint32_t rate = LittleEndian(&first[body + 12], 4);
    const std::uint32_t serial = Serial(first);
    if (rate == 0) return {};

    // From the end back, the stream's last page; its CRC checked last, and
    // within a budget, so that a tail of forged headers costs little.
    const std::uint64_t tailStart = fileSize > OggTailSearched ? fileSize - OggTailSearched : 0;
    const std::vector<unsigned char> tail = ReadUpTo(read, tailStart, static_cast<std::size_t>(fileSize - tailStart));
    OggVorbisReading reading;
    bool lastPageSeen = false;
    std::size_t checked = 0;
    for (std::size_t at = tail.size() >= OggPageHeaderSize ? tail.size() - OggPageHeaderSize + 1 : 0; at-- > 0;) {
        const std::optional<std::size_t> size = OggPageSizeAt(tail, at);
        if (!size || Serial(std::span(tail).subspan(at)) != serial) continue;
        const std::span<const unsigned char> page = std::span(tail).subspan(at, *size);
        const std::uint64_t granule = std::uint64_t{LittleEndian(&page[10], 4)} << 32 | LittleEndian(&page[6], 4);
        // -1: no packet ends on this page; its flag still tells whether the stream ends.
        if (lastPageSeen && granule == ~std::uint64_t{0}) continue;
        if (checked + *size > OggCrcBudget) break;
        checked += *size;
        if (!OggCrcHolds(page)) continue;
        if (!lastPageSeen) {
            lastPageSeen = true;
            constexpr unsigned char EndOfStream = 0x04;
            if ((page[5] & EndOfStream) == 0) reading.cutAfter = tailStart + at + *size;
        }
        if (granule == ~std::uint64_t{0}) continue;
        reading.stated = StatedLength{granule, rate};
        return reading;
    }
    return reading;
}

}  // namespace soundformats
