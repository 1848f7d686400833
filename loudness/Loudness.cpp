/*
 * Measures the integrated loudness and true peak of 16-bit mono samples with libebur128. Measure
 * rejects a zero rate, returns TooShort under ShortestMeasuredMs, then feeds every sample in
 * chunks to one ebur128 state and reads the true peak before the loudness, so a TooQuiet result
 * still carries its peak. A failure comes back as a Loudness whose reading is Failed and whose why
 * says which step failed; it is not thrown.
 */
#include "loudness/Loudness.h"

#include <cmath>
#include <limits>
#include <memory>

#include <ebur128.h>

namespace loudness {

namespace {

// ebur128_destroy takes a pointer to the state pointer, so the deleter passes the address of its
// own copy.
struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

// Blocks fed to the measure at a time: its work is per sample, this only
// bounds each call.
constexpr std::size_t FeedSamples = 65536;

// Only why is set: a default Loudness already has reading Failed.
Loudness Failure(const std::string& why) {
    Loudness failed;
    failed.why = why;
    return failed;
}

}  // namespace

Loudness Measure(std::span<const std::int16_t> samples, std::uint32_t sampleRate) {
    Loudness result;
    if (sampleRate == 0) return Failure("the sound gives no sample rate");
    // The test multiplies rather than divides, so no rounding lets a short sound through: at 48000
    // Hz, 19199 samples give 19199000, under 400 × 48000 = 19200000, so TooShort; 19200 samples
    // pass.
    if (samples.size() * 1000 < std::uint64_t{ShortestMeasuredMs} * sampleRate) {
        result.reading = Loudness::Reading::TooShort;
        return result;
    }
    // One channel, with integrated loudness and true peak enabled.
    const std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(1, sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state) return Failure("libebur128 could not start at " + std::to_string(sampleRate) + " Hz");
    for (std::size_t at = 0; at < samples.size(); at += FeedSamples) {
        // The last chunk takes what is left: 100000 samples go in as 65536, then 34464.
        const std::size_t count = std::min(FeedSamples, samples.size() - at);
        if (ebur128_add_frames_short(state.get(), samples.data() + at, count) != EBUR128_SUCCESS)
            return Failure("libebur128 took no samples");
    }
    double peak = 0;
    if (ebur128_true_peak(state.get(), 0, &peak) != EBUR128_SUCCESS) return Failure("no true peak");
    // The peak is linear, 1.0 at full scale: 0.5 gives about -6.0 dBTP; a peak of 0 gives
    // -infinity without calling log10.
    result.truePeak = peak > 0 ? 20 * std::log10(peak) : -std::numeric_limits<double>::infinity();
    double lufs = 0;
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS) return Failure("no integrated loudness");
    // Every block below the absolute gate: libebur128 says -HUGE_VAL.
    if (!std::isfinite(lufs)) {
        // truePeak stays set from above.
        result.reading = Loudness::Reading::TooQuiet;
        return result;
    }
    result.reading = Loudness::Reading::Measured;
    result.lufs = lufs;
    return result;
}

}  // namespace loudness
