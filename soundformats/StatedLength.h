// The length that a FLAC or an Ogg Vorbis file states for its sound, read
// from the file itself: a decoder that stops early at damage in the middle
// says nothing of it, and neither does the length it reports.
#pragma once

#include <cstdint>
#include <optional>

#include "soundformats/ByteSource.h"

namespace soundformats {

struct StatedLength {
    std::uint64_t samples = 0;  // a channel's
    std::uint32_t sampleRate = 0;
};

// Whether the file is a FLAC ("fLaC", after an ID3v2 tag, if any) or an Ogg
// stream ("OggS").
bool IsFlac(const ReadAt& read, std::uint64_t fileSize);
bool IsOgg(const ReadAt& read);

// A FLAC's STREAMINFO block: its total samples; nothing when it gives none (0).
std::optional<StatedLength> ReadFlacLength(const ReadAt& read, std::uint64_t fileSize);

// An Ogg Vorbis stream: the rate from its identification header, the samples
// from the granule position of its last page (pages checked by their CRC);
// nothing for other Ogg streams or when no last page is found in the file's
// last 64 KiB within OggCrcBudget bytes of CRC checks. A last page without
// the end-of-stream flag is that of a file cut short: cutAfter says where it
// ends.
inline constexpr std::size_t OggCrcBudget = 256 * 1024;
struct OggVorbisReading {
    std::optional<StatedLength> stated;
    std::optional<std::uint64_t> cutAfter;
};
OggVorbisReading ReadOggVorbisLength(const ReadAt& read, std::uint64_t fileSize);

}  // namespace soundformats
