#include "soundformats/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace soundformats {

ReadAt ReadFromMemory(std::span<const unsigned char> bytes) {
    return [bytes](std::uint64_t offset, unsigned char* into, std::size_t size) -> std::size_t {
        // A read of nothing copies nothing: into may then be null.
        if (size == 0 || offset >= bytes.size()) return 0;
        const std::size_t count = std::min<std::uint64_t>(size, bytes.size() - offset);
        std::memcpy(into, bytes.data() + offset, count);
        return count;
    };
}

std::vector<unsigned char> ReadUpTo(const ReadAt& read, std::uint64_t offset, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    // An empty vector's data() may be null; no reader is asked for nothing.
    if (size > 0) bytes.resize(read(offset, bytes.data(), size));
    return bytes;
}

std::string SecondsText(std::uint64_t samples, std::uint32_t sampleRate, Rounding rounding) {
    if (sampleRate == 0) return "?";
    // Whole seconds and milliseconds apart, exactly, whatever the count: the
    // part below a second times 1000 stays far within 64 bits, and a carry
    // into the seconds needs a rate of 2 or more, which halves them.
    std::uint64_t whole = samples / sampleRate;
    const std::uint64_t part = (samples % sampleRate) * 1000;
    std::uint64_t milliseconds = part / sampleRate;
    const std::uint64_t rest = part % sampleRate;
    if ((rounding == Rounding::Up && rest != 0) || (rounding == Rounding::Nearest && rest * 2 >= sampleRate))
        ++milliseconds;
    if (milliseconds == 1000) {
        ++whole;
        milliseconds = 0;
    }
    const auto fraction = static_cast<unsigned>(milliseconds);
    std::string text = std::to_string(whole) + ".";
    text += static_cast<char>('0' + fraction / 100);
    text += static_cast<char>('0' + fraction / 10 % 10);
    text += static_cast<char>('0' + fraction % 10);
    return text;
}

}  // namespace soundformats
