/*
 * Turns a part of a decoded sound into what is written into the cold-boot sound's room.
 * MakeLevelledPart cuts and fades the samples, rounds them to 16 bits and, when asked, levels them
 * with a gain capped at the true-peak ceiling. MakeFittedSound encodes that as VAG and measures
 * the image decoded back. MeasureReplacedSound and WhyNotToReplaced supply the reference that
 * Levelling::ToReplaced needs, and TookLine reports the result for the log.
 */
#include "soundfitting/SoundFitting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "soundconversion/SoundConversion.h"
#include "soundformats/ByteSource.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"

namespace soundfitting {

namespace {

// One decimal, with a forced sign when sign is set: 4.24 gives "+4.2" for a gain, and -14.0 gives
// "-14.0" for a level.
std::string Decibels(double value, bool sign) {
    char text[32];
    std::snprintf(text, sizeof text, sign ? "%+.1f" : "%.1f", value);
    return text;
}

// The gain that brings loudness to target, held so that the true peak stays
// at HighestTruePeak at most.
double LevellingGain(const loudness::Loudness& part, double target, bool& capped) {
    // Example: a part at -14.0 LUFS with a true peak of -5.2 dBTP, levelled to -6.0, asks for 8.0
    // dB but may take only 4.2. So the gain is 4.2, capped is set, and the part lands at -9.8
    // LUFS.
    const double asked = target - part.lufs;
    const double highest = HighestTruePeak - part.truePeak;
    capped = asked > highest;
    return capped ? highest : asked;
}

}  // namespace

loudness::Loudness MeasureReplacedSound(std::span<const unsigned char> firstCopy) {
    const std::optional<vagcodec::DecodedSound> sound = vagcodec::DecodeVag(firstCopy);
    if (!sound || sound->sampleRate == 0) {
        loudness::Loudness none;
        none.why = "it holds no VAG sound with a sample rate";
        return none;
    }
    return soundconversion::MeasureLoudness(sound->samples, sound->sampleRate);
}

std::string WhyNotToReplaced(const loudness::Loudness& replaced) {
    if (replaced.reading == loudness::Loudness::Reading::Measured) return {};
    if (replaced.reading == loudness::Loudness::Reading::Failed) return "it cannot be measured (" + replaced.why + ")";
    return "it is " + loudness::Describe(replaced);
}

LevelledPart MakeLevelledPart(std::span<const std::int16_t> decoded, std::uint32_t sampleRate, const SoundPart& part,
                              const loudness::Loudness& replaced) {
    // The test is length > size - start, made only once start <= size, so that a huge start plus
    // length cannot wrap around and pass.
    if (part.start > decoded.size() || part.length > decoded.size() - part.start || part.length == 0)
        throw std::invalid_argument("the part lies outside the sound");
    if (part.length > LongestFittingLength()) throw std::invalid_argument("the part is longer than fits");
    LevelledPart levelled;
    levelled.sampleRate = sampleRate;
    // The faded samples are kept as doubles so that the levelling gain scales them before any
    // rounding, rather than rounding twice.
    std::vector<double> faded(part.length);
    for (std::uint64_t n = 0; n < part.length; ++n) faded[n] = decoded[part.start + n] * FadeGain(part, n);
    levelled.samples.resize(part.length);
    const auto round = [&](double gain) {
        for (std::uint64_t n = 0; n < part.length; ++n)
            levelled.samples[n] = static_cast<std::int16_t>(std::clamp(std::lround(faded[n] * gain), -32768L, 32767L));
    };
    // This rounds once at unit gain, so the loudness before levelling is measured on the 16-bit
    // samples that would be written unlevelled. With Levelling::Off these samples are the result.
    round(1);
    levelled.before = soundconversion::MeasureLoudness(levelled.samples, sampleRate);
    if (part.levelling == Levelling::Off) return levelled;
    if (part.levelling == Levelling::ToReplaced) {
        // The replaced sound is checked before the part, so its reason is the one the user sees
        // when both fail.
        const std::string why = WhyNotToReplaced(replaced);
        if (!why.empty()) throw std::runtime_error("Cannot level to the sound being replaced: " + why + ".");
        levelled.targetLufs = replaced.lufs;
    } else {
        levelled.targetLufs = part.targetLufs;
    }
    if (levelled.before.reading != loudness::Loudness::Reading::Measured)
        throw std::runtime_error("Cannot level the part: it is " + loudness::Describe(levelled.before) + ".");
    levelled.levelled = true;
    levelled.gainDb = LevellingGain(levelled.before, levelled.targetLufs, levelled.capped);
    // Decibels become a linear factor here: +6 dB gives about 1.995. The clamp in round keeps the
    // samples within 16 bits.
    round(std::pow(10.0, levelled.gainDb / 20));
    return levelled;
}

FittedSound MakeFittedSound(std::span<const std::int16_t> decoded, std::uint32_t sampleRate, const SoundPart& part,
                            const loudness::Loudness& replaced) {
    FittedSound fitted;
    static_cast<LevelledPart&>(fitted) = MakeLevelledPart(decoded, sampleRate, part, replaced);
    fitted.image = vagcodec::EncodeVag(fitted.samples, sampleRate, "ColdBoot.aif");
    const std::optional<vagcodec::DecodedSound> written = vagcodec::DecodeVag(fitted.image);
    // Measured from the image decoded back, so the encoder's loss shows. The zero padding added
    // below comes after and is not measured.
    fitted.after = soundconversion::MeasureLoudness(written->samples, sampleRate);
    fitted.image.resize(startsound::SoundLength, 0);
    return fitted;
}

std::string Seconds(std::uint64_t samples, std::uint32_t sampleRate) {
    return soundformats::SecondsText(samples, sampleRate);
}

std::string TookLine(const SoundPart& part, const FittedSound& fitted, const std::string& fileName) {
    const std::uint32_t rate = fitted.sampleRate;
    std::string line = "Took " + Seconds(part.start, rate) + " s to " + Seconds(part.start + part.length, rate) +
                       " s of " + fileName;
    if (part.fadeIn > 0) line += ", fade-in " + Seconds(std::min(part.fadeIn, part.length), rate) + " s";
    if (part.fadeOut > 0) line += ", fade-out " + Seconds(std::min(part.fadeOut, part.length), rate) + " s";
    if (fitted.levelled) {
        const std::string gain = " (gain " + Decibels(fitted.gainDb, true) + " dB";
        if (fitted.capped)
            line += ", levelled to " + Decibels(fitted.before.lufs + fitted.gainDb, false) + " LUFS of " +
                    Decibels(fitted.targetLufs, false) + " asked" + gain + ", held to a true peak of " +
                    Decibels(HighestTruePeak, false) + " dBTP)";
        else
            line += ", levelled to " + Decibels(fitted.targetLufs, false) + " LUFS" + gain + ")";
    }
    return line;
}

}  // namespace soundfitting
