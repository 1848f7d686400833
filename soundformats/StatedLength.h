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
// last 64 KiB.
std::optional<StatedLength> ReadOggVorbisLength(const ReadAt& read, std::uint64_t fileSize);

}  // namespace soundformats
