// The description of the part of a long sound that is written: where the
// sound first rises, the longest part that fits from a start and its
// default fade-out, the fades' ramps.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "soundfitting/SoundPart.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"

namespace {

using soundfitting::SoundPart;

constexpr std::uint32_t Rate = 22050;

TEST(SoundPartTest, LongestPartFromAStart) {
    const std::uint64_t longest = vagcodec::MaxSamplesForImageSize(startsound::SoundLength);
    ASSERT_EQ(soundfitting::LongestFittingLength(), longest);
    ASSERT_EQ(longest, 176428u);  // 8.001 s at 22050 Hz: (100880 - 48) / 16 - 1 blocks of 28
    const std::uint64_t half = Rate / 2;
    struct Case {
        std::uint64_t sound, start, length, fadeOut;
    };
    for (const Case& c : std::vector<Case>{
             {30 * Rate, 0, longest, half},               // ends inside: the default fade-out
             {30 * Rate, 2 * Rate, longest, half},
             {30 * Rate, 27 * Rate, 3 * Rate, 0},         // ends at the sound's end: none
             {30 * Rate, 30 * Rate - longest, longest, 0},
             {5 * Rate, 0, 5 * Rate, 0},                  // a sound that fits whole
             {30 * Rate, 31 * Rate, 0, 0},                // a start past the end: nothing
         }) {
        const SoundPart part = soundfitting::LongestPartFrom(c.start, c.sound, Rate);
        EXPECT_EQ(part.start, std::min(c.start, c.sound));
        EXPECT_EQ(part.length, c.length) << c.start;
        EXPECT_EQ(part.fadeOut, c.fadeOut) << c.start;
        EXPECT_EQ(part.fadeIn, 0u);
        EXPECT_EQ(part.levelling, soundfitting::Levelling::Off);
    }
    // A part shorter than the default fade-out fades over its whole length.
    EXPECT_EQ(soundfitting::DefaultFadeOut(Rate, 0, 100, Rate), 100u);
}

// -50 dBFS is 103.6 of 32768: the first sample beyond it, of either sign.
TEST(SoundPartTest, FirstSound) {
    std::vector<std::int16_t> samples(1000, 0);
    EXPECT_EQ(soundfitting::FirstSound(samples), 1000u);
    samples[100] = 103;
    samples[600] = -104;
    samples[900] = 30000;
    EXPECT_EQ(soundfitting::FirstSound(samples), 600u);
}

// Raised cosines: a fade-in rises from silence, a fade-out falls to it on
// its last sample, each through one half at its middle, symmetric, never
// back; the samples between are untouched.
TEST(SoundPartTest, FadesAreRaisedCosines) {
    SoundPart part;
    part.length = 1000;
    part.fadeIn = 100;
    part.fadeOut = 200;
    EXPECT_DOUBLE_EQ(soundfitting::FadeGain(part, 0), 0);
    EXPECT_DOUBLE_EQ(soundfitting::FadeGain(part, 50), 0.5);
    EXPECT_NEAR(soundfitting::FadeGain(part, 999), 0, 1e-12);
    EXPECT_NEAR(soundfitting::FadeGain(part, 899), 0.5, 1e-12);
    for (std::uint64_t n = 100; n < 800; ++n) ASSERT_EQ(soundfitting::FadeGain(part, n), 1) << n;
    for (std::uint64_t n = 1; n < 100; ++n) {
        ASSERT_GT(soundfitting::FadeGain(part, n), soundfitting::FadeGain(part, n - 1)) << n;
        ASSERT_NEAR(soundfitting::FadeGain(part, n) + soundfitting::FadeGain(part, 100 - n), 1, 1e-12) << n;
    }
    for (std::uint64_t n = 801; n < 1000; ++n)
        ASSERT_LT(soundfitting::FadeGain(part, n), soundfitting::FadeGain(part, n - 1)) << n;
}

}  // namespace
