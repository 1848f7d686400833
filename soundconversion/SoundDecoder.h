// The decoder's side of a conversion: Qt Multimedia's decoder, run in an
// event loop of its own until it ends, with a watchdog. It lives in a library
// of its own (quirnel_decoder), loaded the first time a sound file is
// converted: on Linux neither the window's start-up nor quirnel-cli's other
// commands pay for Qt Multimedia and the libraries it loads. This header is
// the library's whole face, with the standard library alone, so that
// quirnel-cli reaches it without Qt.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "soundformats/ByteSource.h"

namespace soundconversion {

// A decoder that neither delivers sound nor ends for this long is taken as hung.
inline constexpr std::chrono::seconds DecoderSilenceLimit{10};

// What a conversion tells whoever waits for it, and asks of them; each may
// be empty. The calls come from the conversion's own thread.
struct ConversionCalls {
    // The decoder is about to start: the file's header has passed its checks.
    std::function<void()> started;
    // done of about whole samples have been decoded (0 < whole).
    std::function<void(std::uint64_t done, std::uint64_t whole)> progress;
    // Asked while the decoder runs: true ends the conversion as cancelled.
    std::function<bool()> cancelled;
    // The decoder's run has ended, whichever way: before anything is said
    // about how.
    std::function<void()> ended;
};

// One run of the decoder over a file that the caller reads.
struct DecoderRequest {
    // Reads the file; a read that throws ends the file there for the
    // decoder, and the run hands the exception back.
    soundformats::ReadAt read;
    std::uint64_t size = 0;
    std::uint32_t sampleRate = 0;  // of the samples wanted, mono
    std::uint64_t stopAfter = 0;   // the decoder stops once it has delivered more
    std::uint64_t expected = 0;    // the samples the whole sound will likely have; 0 when unknown
};

// How a run of the decoder ended.
struct DecoderRun {
    enum class End { Finished, Failed, TooLong, Silent, Cancelled, NoDecoder };
    End end = End::Cancelled;
    std::vector<std::int16_t> samples;  // Finished: all of them
    std::uint64_t sampleCount = 0;      // delivered, at the rate asked for
    std::int64_t durationMs = -1;       // as the decoder reported it
    std::string error;                  // Failed: the decoder's words
    std::exception_ptr readError;       // the read that failed, if one did
};

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Runs the decoder in an event loop until it ends, it has delivered
    // more than stopAfter samples, nothing comes for DecoderSilenceLimit, or
    // calls.cancelled says so. Where the process has no Qt application (the
    // command line), it makes one first.
    virtual DecoderRun Run(const DecoderRequest& request, const ConversionCalls& calls) = 0;
};

}  // namespace soundconversion

// The library's one entry point: the decoder, kept for the process.
extern "C" soundconversion::SoundDecoder* QuirnelSoundDecoder();
