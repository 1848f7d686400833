// How loud a sound is, as broadcasters measure it (EBU R 128 with
// libebur128): its integrated loudness in LUFS and its true peak in dBTP.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace loudness {

// Integrated loudness needs at least one gating block of 400 ms.
inline constexpr std::uint32_t ShortestMeasuredMs = 400;

struct Loudness {
    enum class Reading {
        Measured,
        TooShort,  // under ShortestMeasuredMs
        TooQuiet,  // every block below the absolute gate (-70 LUFS): silence
        Failed,    // the measure itself failed; why says how
    };
    Reading reading = Reading::Failed;
    double lufs = 0;      // Measured: integrated loudness
    double truePeak = 0;  // Measured and TooQuiet: dBTP; -inf for digital silence
    std::string why;
};

// Measures 16-bit mono samples at sampleRate (which must be from 1000 to
// 96000 Hz). Needs libebur128: built into the decoder library.
Loudness Measure(std::span<const std::int16_t> samples, std::uint32_t sampleRate);

// "-23.0 LUFS, true peak -1.0 dBTP", "too short to measure (under 0.4 s)",
// "too quiet to measure": the words both front ends show. In the core
// (LoudnessText.cpp): no libebur128 needed.
std::string Describe(const Loudness& loudness);

}  // namespace loudness
