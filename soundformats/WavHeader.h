// The header of a WAV file (RIFF/WAVE): its format chunk and where its data
// chunk lies, read before any decoder sees the file. A WAV whose data is
// empty or shorter than its header says is refused here: a platform decoder
// may misread such a file, and one takes its whole process down with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "soundformats/ByteSource.h"

namespace soundformats {

struct WavLayout {
    std::uint16_t formatTag = 0;      // 1 PCM, 3 float, 6 A-law, 7 mu-law, 0xFFFE extensible, others compressed
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;     // bytes of one frame, all channels
    std::uint16_t bitsPerSample = 0;
    std::uint64_t dataOffset = 0;     // where the sound's bytes begin
    std::uint64_t announcedBytes = 0; // the data chunk's size as the header gives it
    std::uint64_t heldBytes = 0;      // how many of them the file holds

    // Frames of sound the file holds, for formats with one frame a block;
    // nothing for compressed formats, whose blocks hold many.
    std::optional<std::uint64_t> FrameCount() const;
};

struct WavReading {
    enum class Kind {
        NotWav,   // no "RIFF" and "WAVE" at the start: some other format
        Sound,    // layout holds the sound's place and format
        NoSound,  // a whole WAV without sound: why says so
        Damaged,  // why: where it is damaged, "its header announces 88200 bytes of sound, the file holds 1000"
    };
    Kind kind = Kind::NotWav;
    WavLayout layout;
    std::string why;
};

// The chunks before the data chunk that a WAV may have (real ones have a
// handful), and the chunks without a name in a row that make its header
// damaged: bounds on the reads of a header, whatever its bytes.
inline constexpr int MaxWavChunks = 256;
inline constexpr int MaxEmptyChunkIds = 2;

// Walks the chunks of a RIFF/WAVE file of fileSize bytes up to its data chunk,
// at most MaxWavChunks of them, one read each (two for the format chunk).
// A data size of 0xFFFFFFFF, which a writer that cannot seek back leaves,
// counts as "up to the end of the file". Read failures throw.
WavReading ReadWavHeader(const ReadAt& read, std::uint64_t fileSize);

}  // namespace soundformats
