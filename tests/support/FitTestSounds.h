// Synthetic sounds for the fit view's tests, at FitTestRate: a tone that
// starts after hiss or silence, and one far quieter than its peak.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace testsupport {

constexpr std::uint32_t FitTestRate = 22050;

// Hiss of up to hiss (a deterministic noise; silence when 0) until onset
// seconds, then a 440 Hz cosine of amplitude, which is at its peak on its
// first sample.
inline std::vector<std::int16_t> Cosine(double seconds, int amplitude, double onset = 0, int hiss = 0) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::lround(seconds * FitTestRate)));
    const auto toneStart = static_cast<std::size_t>(std::lround(onset * FitTestRate));
    std::uint32_t noise = 12345;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        noise = noise * 1103515245 + 12345;
        samples[n] = n < toneStart
                         ? static_cast<std::int16_t>(hiss == 0 ? 0 : int(noise >> 16) % (2 * hiss + 1) - hiss)
                         : static_cast<std::int16_t>(std::lround(amplitude * std::cos(2 * std::numbers::pi * 440 * double(n - toneStart) / FitTestRate)));
    }
    return samples;
}

// A 440 Hz tone that swells to its peak amplitude and dies away again every
// 0.4 s: far quieter than its peak says.
inline std::vector<std::int16_t> Pulsing(double seconds, int amplitude) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::lround(seconds * FitTestRate)));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double t = double(n) / FitTestRate;
        samples[n] = static_cast<std::int16_t>(
            std::lround(amplitude * std::pow(std::sin(std::numbers::pi * t / 0.4), 16) * std::sin(2 * std::numbers::pi * 440 * t)));
    }
    return samples;
}

}  // namespace testsupport
