// How the sound file readers see a file: bytes read at an offset, so that
// they can look at a header, a chunk further on or the file's end without
// holding the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace soundformats {

// Reads up to size bytes at offset into into; returns fewer only where the
// file ends. May throw (the file layer's fileio::FileError).
using ReadAt = std::function<std::size_t(std::uint64_t offset, unsigned char* into, std::size_t size)>;

// The file in memory, for the tests and for bytes already read.
ReadAt ReadFromMemory(std::span<const unsigned char> bytes);

// Up to size bytes at offset.
std::vector<unsigned char> ReadUpTo(const ReadAt& read, std::uint64_t offset, std::size_t size);

inline std::uint32_t LittleEndian(const unsigned char* at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

inline std::uint32_t BigEndian(const unsigned char* at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | at[i];
    return value;
}

// Seconds with three decimals ("4.001"): enough to tell a sound one
// millisecond too long from the longest that fits. Rounded as asked, so that
// a length over a limit never shows as the limit itself.
enum class Rounding { Nearest, Down, Up };
std::string SecondsText(std::uint64_t samples, std::uint32_t sampleRate, Rounding rounding = Rounding::Nearest);

}  // namespace soundformats
