// The part of a decoded sound that goes into the cold-boot sound's room:
// where it starts, how long it is, its fades and its levelling. A pure
// description, in samples at the rate of the sound it replaces, that the
// window's view and quirnel-cli change as the user chooses, and that
// MakeFittedSound (SoundFitting.h) turns into what is written.
#pragma once

#include <cstdint>
#include <span>

namespace soundfitting {

enum class Levelling {
    Off,
    ToReplaced,  // to the integrated loudness of the sound being replaced
    ToLufs,      // to targetLufs
};

struct SoundPart {
    std::uint64_t start = 0, length = 0;  // samples of the decoded sound
    std::uint64_t fadeIn = 0, fadeOut = 0;  // raised-cosine ramps, samples
    Levelling levelling = Levelling::Off;
    double targetLufs = 0;  // ToLufs
};

// The most samples that fit the room of a copy of the cold-boot sound.
std::uint64_t LongestFittingLength();

// Where the sound first rises above FirstSoundDbfs: the index of its first
// sample beyond that level, samples.size() when none is.
inline constexpr double FirstSoundDbfs = -50;
std::uint64_t FirstSound(std::span<const std::int16_t> samples);

// A part's fade-out unless chosen: DefaultFadeOutMs when it ends inside the
// sound (soundLength samples long), none when it ends at the sound's end.
inline constexpr std::uint32_t DefaultFadeOutMs = 500;
std::uint64_t DefaultFadeOut(std::uint64_t soundLength, std::uint64_t start, std::uint64_t length,
                             std::uint32_t sampleRate);

// The longest part that fits from start (clamped to the sound), with the
// default fade-out and no levelling.
SoundPart LongestPartFrom(std::uint64_t start, std::uint64_t soundLength, std::uint32_t sampleRate);

// The gain of the fades at sample n of a part: a raised cosine from 0 to 1
// over fadeIn samples, from 1 to 0 over fadeOut samples (the last sample of
// a fade-out is silent), 1 between. Fades longer than the part are cut to it.
double FadeGain(const SoundPart& part, std::uint64_t n);

}  // namespace soundfitting
