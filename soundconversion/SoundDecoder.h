// The decoder's side of a conversion: FFmpeg's libraries (libavformat,
// libavcodec, libswresample) run to the file's end on the caller's thread,
// and libebur128's loudness measure. Both live in a library of their own
// (quirnel_decoder), loaded the first time a sound is converted or measured:
// on Linux neither the window's start-up nor quirnel-cli's other commands
// pay for FFmpeg and the libraries it loads. This header is the library's
// whole face, with the standard library alone.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "loudness/Loudness.h"
#include "soundformats/ByteSource.h"

namespace soundconversion {

// What a conversion tells whoever waits for it, and asks of them; each may
// be empty. The calls come from the thread the conversion runs on.
struct ConversionCalls {
    // The decoder is about to start: the file's header has passed its checks.
    std::function<void()> started;
    // done of about whole samples have been decoded (0 < whole).
    std::function<void(std::uint64_t done, std::uint64_t whole)> progress;
    // Asked between packets: true ends the conversion as cancelled.
    std::function<bool()> cancelled;
    // The decoder's run has ended, whichever way: before anything is said
    // about how.
    std::function<void()> ended;
};

// One run of the decoder over a file that the caller reads.
struct DecoderRequest {
    // Reads the file; a read that throws ends the run, which hands the
    // exception back.
    soundformats::ReadAt read;
    std::uint64_t size = 0;
    std::uint32_t sampleRate = 0;  // of the samples wanted, mono
    std::uint64_t stopAfter = 0;   // the decoder stops once it has delivered more
    std::uint64_t expected = 0;    // the samples the whole sound will likely have; 0 when unknown
    // Whether a length the container states beyond stopAfter ends the run
    // before decoding: for files whose own header states none. (An MP3's
    // container length counts its encoder's delay and padding too.)
    bool refuseStatedTooLong = true;
};

// How a run of the decoder ended.
struct DecoderRun {
    // Failed: the file could not be opened as a sound, or its decoding
    // failed part way. TooLong: it delivered more than stopAfter, or its
    // container states a length beyond it before any decoding.
    enum class End { Finished, Failed, TooLong, Cancelled };
    End end = End::Cancelled;
    std::vector<std::int16_t> samples;  // Finished: all of them
    std::uint64_t sampleCount = 0;      // delivered, at the rate asked for
    std::int64_t durationMs = -1;       // as the container states it; -1 when it states none
    bool durationEstimated = false;     // reckoned from the bit rate, not stated
    std::uint32_t sourceRate = 0;       // the file's own sample rate, once known
    std::uint32_t sourceChannels = 0;
    std::string error;                  // Failed: the decoder's words
    std::exception_ptr readError;       // the read that failed, if one did
};

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Decodes the file to its end (or until it has delivered more than
    // stopAfter samples, or calls.cancelled says so between packets), mixed
    // down to mono and resampled to request.sampleRate by the SoX resampler.
    // Start and end are the decoder's own: an MP3's encoder delay and
    // padding and an M4A's edit list are left out as the file says.
    virtual DecoderRun Run(const DecoderRequest& request, const ConversionCalls& calls) = 0;
    // The loudness of 16-bit mono samples at sampleRate.
    virtual loudness::Loudness Measure(std::span<const std::int16_t> samples, std::uint32_t sampleRate) = 0;
};

}  // namespace soundconversion

// The library's one entry point: the decoder, kept for the process.
extern "C" soundconversion::SoundDecoder* QuirnelSoundDecoder();
