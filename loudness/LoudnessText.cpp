/*
 * Turns a Loudness into the words shown to the user, each decibel figure with one decimal, using
 * only the C library and no libebur128.
 */
#include <cmath>
#include <cstdio>

#include "loudness/Loudness.h"

namespace loudness {

namespace {

// Infinities are spelled out; others round to one decimal: -23.04 gives "-23.0", and -0.04 gives
// "-0.0", turned into "0.0".
std::string Decibels(double value) {
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    // "-0.0" says nothing that "0.0" does not.
    return std::string(text) == "-0.0" ? "0.0" : text;
}

}  // namespace

std::string Describe(const Loudness& loudness) {
    switch (loudness.reading) {
        case Loudness::Reading::Measured:
            return Decibels(loudness.lufs) + " LUFS, true peak " + Decibels(loudness.truePeak) + " dBTP";
        case Loudness::Reading::TooShort:
        {
            char seconds[16];
            // 400 / 1000.0 prints as "0.4".
            std::snprintf(seconds, sizeof seconds, "%.1f", ShortestMeasuredMs / 1000.0);
            return std::string("too short to measure (under ") + seconds + " s)";
        }
        case Loudness::Reading::TooQuiet: return "too quiet to measure";
        case Loudness::Reading::Failed: break;
    }
    // Failed, and any value outside the named readings, ends here with why appended.
    return "not measured: " + loudness.why;
}

}  // namespace loudness
