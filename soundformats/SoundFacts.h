// What the program reads of a sound file itself before a decoder sees it:
// which format it is, whether it is whole, and the length it states. All of
// it comes from headers; the sound itself is FFmpeg's decoder's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "soundformats/ByteSource.h"
#include "soundformats/Mp3Header.h"
#include "soundformats/StatedLength.h"
#include "soundformats/WavHeader.h"

namespace soundformats {

enum class SoundFormat { Unknown, Wav, Mp3, Flac, Ogg };

struct SoundFacts {
    SoundFormat format = SoundFormat::Unknown;
    enum class Verdict {
        Decode,     // hand it to the decoder
        NotASound,  // why: "it is empty"
        NoSound,    // a whole file without sound; why
        Damaged,    // why: where
    };
    Verdict verdict = Verdict::Decode;
    std::string why;
    // The sound's length as the file states it (for MP3 without the encoder's
    // delay and padding).
    std::optional<StatedLength> stated;
    std::optional<WavLayout> wav;
    std::optional<Mp3Info> mp3;

    // Whether a decoder's own idea of the length can be held against what it
    // decodes: not for an MP3 or a FLAC that states none, whose length a
    // decoder estimates from the bit rate.
    bool DecoderLengthIsExact() const { return !stated && format != SoundFormat::Mp3 && format != SoundFormat::Flac; }
};

// No sound file holds more than a day: a length stated beyond it is damage,
// and no count of samples from it reaches the conversion's arithmetic.
inline constexpr std::uint64_t MaxStatedSeconds = 24 * 60 * 60;

SoundFacts InspectSoundFile(const ReadAt& read, std::uint64_t fileSize);

// A count of samples at one rate, at another, rounded to the nearest; the
// largest count there is where it would pass 64 bits.
std::uint64_t AtRate(std::uint64_t samples, std::uint32_t from, std::uint32_t to);

}  // namespace soundformats
