// A synthetic sound that behaves like music for a codec: a melody of notes
// with harmonics, vibrato and decaying envelopes over a bass line and held
// chords, with short noise bursts as a hi-hat. Deterministic; shared by the
// codec's tests and its benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

inline std::vector<std::int16_t> MusicLikeSound(double seconds, double sampleRate) {
    constexpr double Pi = 3.14159265358979323846;
    const auto count = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> mix(count, 0.0);

    // One note: harmonics falling off as 1/k, a little vibrato, a quick
    // attack and an exponential decay.
    auto addNote = [&](double start, double length, double frequency, double level, int harmonics, double decay) {
        const auto first = static_cast<std::size_t>(start * sampleRate);
        const auto last = std::min(count, static_cast<std::size_t>((start + length) * sampleRate));
        double phase = 0;
        for (std::size_t i = first; i < last; ++i) {
            const double t = static_cast<double>(i - first) / sampleRate;
            phase += 2 * Pi * frequency * (1 + 0.004 * std::sin(2 * Pi * 5.5 * t)) / sampleRate;
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-t * decay);
            double value = 0;
            for (int k = 1; k <= harmonics; ++k) value += std::sin(k * phase) / k;
            mix[i] += level * envelope * value;
        }
    };
    auto pitch = [](int semitone) { return 220.0 * std::pow(2.0, semitone / 12.0); };

    const int melody[] = {0, 4, 7, 12, 11, 7, 4, 2, 0, 5, 9, 12, 14, 12, 9, 5};
    const int bass[] = {-12, -7, -10, -5};
    const int chord[][3] = {{0, 4, 7}, {5, 9, 12}, {2, 5, 9}, {7, 11, 14}};
    const double beat = 0.25;
    for (int n = 0; n * beat < seconds; ++n) {
        addNote(n * beat, beat * 1.5, pitch(melody[n % 16] + 12), 0.22, 6, 4.0);
        if (n % 4 == 0) {
            addNote(n * beat, beat * 4, pitch(bass[(n / 4) % 4] - 12), 0.25, 3, 1.0);
            for (int tone : chord[(n / 4) % 4]) addNote(n * beat, beat * 4, pitch(tone), 0.08, 4, 0.7);
        }
    }
    std::uint32_t state = 12345;   // the hi-hat: noise bursts on the off-beats
    for (int n = 0; (n + 0.5) * beat < seconds; ++n) {
        const auto first = static_cast<std::size_t>((n + 0.5) * beat * sampleRate);
        const auto last = std::min(count, first + static_cast<std::size_t>(0.05 * sampleRate));
        for (std::size_t i = first; i < last; ++i) {
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double>(state >> 8) / (1u << 24) * 2 - 1;
            mix[i] += 0.06 * noise * std::exp(-static_cast<double>(i - first) / sampleRate * 60);
        }
    }

    double peak = 1e-9;
    for (double value : mix) peak = std::max(peak, std::abs(value));
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(mix[i] / peak * 29000));
    return samples;
}

}  // namespace testsupport
