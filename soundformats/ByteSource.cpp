#include "soundformats/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace soundformats {

ReadAt ReadFromMemory(std::span<const unsigned char> bytes) {
    return [bytes](std::uint64_t offset, unsigned char* into, std::size_t size) -> std::size_t {
        if (offset >= bytes.size()) return 0;
        const std::size_t count = std::min<std::uint64_t>(size, bytes.size() - offset);
        std::memcpy(into, bytes.data() + offset, count);
        return count;
    };
}

std::vector<unsigned char> ReadUpTo(const ReadAt& read, std::uint64_t offset, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    bytes.resize(read(offset, bytes.data(), size));
    return bytes;
}

std::string SecondsText(std::uint64_t samples, std::uint32_t sampleRate, Rounding rounding) {
    if (sampleRate == 0) return "?";
    // In whole milliseconds, exactly, whatever the count: the part below a
    // second times 1000 stays far within 64 bits.
    const std::uint64_t part = (samples % sampleRate) * 1000;
    std::uint64_t milliseconds = samples / sampleRate * 1000 + part / sampleRate;
    const std::uint64_t rest = part % sampleRate;
    if ((rounding == Rounding::Up && rest != 0) || (rounding == Rounding::Nearest && rest * 2 >= sampleRate))
        ++milliseconds;
    const auto whole = static_cast<std::uint64_t>(milliseconds / 1000);
    const auto fraction = static_cast<unsigned>(milliseconds % 1000);
    std::string text = std::to_string(whole) + ".";
    text += static_cast<char>('0' + fraction / 100);
    text += static_cast<char>('0' + fraction / 10 % 10);
    text += static_cast<char>('0' + fraction % 10);
    return text;
}

}  // namespace soundformats
