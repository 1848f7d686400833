/*
 * Works out the defaults and fade shape of a SoundPart: the longest part the room holds, where a
 * sound starts, the default fade-out, and the per-sample fade gain that MakeLevelledPart applies.
 */
#include "soundfitting/SoundPart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "soundformats/SoundFacts.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"

namespace soundfitting {

std::uint64_t LongestFittingLength() { return vagcodec::MaxSamplesForImageSize(startsound::SoundLength); }

std::uint64_t FirstSound(std::span<const std::int16_t> samples) {
    // At -50 dBFS the threshold is about 103.6, so the first sample of magnitude 104 or more
    // counts.
    const double threshold = 32768.0 * std::pow(10.0, FirstSoundDbfs / 20);
    const auto first = std::find_if(samples.begin(), samples.end(),
                                    [threshold](std::int16_t sample) { return std::abs(int{sample}) > threshold; });
    return static_cast<std::uint64_t>(first - samples.begin());
}

std::uint64_t DefaultFadeOut(std::uint64_t soundLength, std::uint64_t start, std::uint64_t length,
                             std::uint32_t sampleRate) {
    if (start + length >= soundLength) return 0;
    // At 44100 Hz, 500 ms is 22050 samples, cut to the part's length.
    return std::min(length, soundformats::AtRate(DefaultFadeOutMs, 1000, sampleRate));
}

SoundPart LongestPartFrom(std::uint64_t start, std::uint64_t soundLength, std::uint32_t sampleRate) {
    SoundPart part;
    // Start is clamped first so that soundLength - start cannot wrap.
    part.start = std::min(start, soundLength);
    part.length = std::min(LongestFittingLength(), soundLength - part.start);
    part.fadeOut = DefaultFadeOut(soundLength, part.start, part.length, sampleRate);
    return part;
}

double FadeGain(const SoundPart& part, std::uint64_t n) {
    const std::uint64_t fadeIn = std::min(part.fadeIn, part.length), fadeOut = std::min(part.fadeOut, part.length);
    double gain = 1;
    if (n < fadeIn) gain *= 0.5 - 0.5 * std::cos(std::numbers::pi * double(n) / double(fadeIn));
    const std::uint64_t fadeOutStart = part.length - fadeOut;
    if (n >= fadeOutStart && fadeOut > 0)
        gain *= 0.5 + 0.5 * std::cos(std::numbers::pi * double(n - fadeOutStart + 1) / double(fadeOut));
    return gain;
}

}  // namespace soundfitting
