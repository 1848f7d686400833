// A part of a decoded sound made into what goes into the cold-boot sound's
// room: the samples cut, faded and levelled, their VAG image, and the
// loudness before and after, for the window's view and quirnel-cli alike.
// Measures through the decoder library (libebur128), loaded when first
// needed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loudness/Loudness.h"
#include "soundfitting/SoundPart.h"

namespace soundfitting {

// Levelling never lifts the true peak above this.
inline constexpr double HighestTruePeak = -1.0;

// The sound being replaced, as the program's own VAG decoder gives it from
// the first copy's image, measured. Levelling to it is possible only when
// its loudness reading is Measured; else WhyNotToReplaced says why.
loudness::Loudness MeasureReplacedSound(std::span<const unsigned char> firstCopy);
std::string WhyNotToReplaced(const loudness::Loudness& replaced);  // empty when possible

// The part cut, faded and levelled, before encoding: what the view shows
// and measures on each change, without the encoder's time.
struct LevelledPart {
    std::vector<std::int16_t> samples;  // the part, faded and levelled
    std::uint32_t sampleRate = 0;
    // Levelled: the target asked for, the gain given, and whether the true
    // peak's cap kept it quieter than asked.
    bool levelled = false;
    double targetLufs = 0, gainDb = 0;
    bool capped = false;
    loudness::Loudness before;  // the part, faded, before levelling
};

// Makes the part of decoded (mono, at sampleRate) that part describes;
// replaced is MeasureReplacedSound's, needed for Levelling::ToReplaced.
// Throws std::invalid_argument for a part outside the sound or longer than
// fits (callers check first), std::runtime_error with a text for the user
// when the levelling cannot be done (the replaced sound or the part cannot
// be measured).
LevelledPart MakeLevelledPart(std::span<const std::int16_t> decoded, std::uint32_t sampleRate, const SoundPart& part,
                              const loudness::Loudness& replaced);

// What is written: the levelled part, its VAG image, and its loudness as
// written.
struct FittedSound : LevelledPart {
    std::vector<unsigned char> image;  // the VAG image, filled up to the room
    loudness::Loudness after;          // as written: its image decoded back
};

// MakeLevelledPart, then encoded and measured as written. Throws as
// MakeLevelledPart does.
FittedSound MakeFittedSound(std::span<const std::int16_t> decoded, std::uint32_t sampleRate, const SoundPart& part,
                            const loudness::Loudness& replaced);

// The log's line of what was taken: "Took 12.500 s to 16.500 s of song.mp3,
// fade-in 0.100 s, fade-out 0.500 s, levelled to -14.2 LUFS (gain -3.1 dB)";
// a fade or the levelling left out when not applied; a capped levelling
// says so: "levelled to -9.8 LUFS of -6.0 asked (gain +4.2 dB, held to a
// true peak of -1.0 dBTP)".
std::string TookLine(const SoundPart& part, const FittedSound& fitted, const std::string& fileName);

// Seconds as the log and the command line show them: "12.500".
std::string Seconds(std::uint64_t samples, std::uint32_t sampleRate);

}  // namespace soundfitting
