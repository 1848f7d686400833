// The decoder library's entry: FFmpeg's decoder and libebur128's measure
// behind SoundDecoder.h's face.
#include "soundconversion/FfmpegDecoding.h"
#include "soundconversion/FfmpegInput.h"
#include "soundconversion/SoundDecoder.h"

using namespace soundconversion;

namespace {

// Calls started, then opens the input and decodes, then calls ended, whatever the outcome.
class TFfmpegSoundDecoder final : public SoundDecoder {
public:
    DecoderRun Run(const DecoderRequest& request, const ConversionCalls& calls) override {
        DecoderRun run;
        if (calls.started) calls.started();
        {
            // The input and decoding end with this block, so FFmpeg's contexts are freed before
            // ended is called; the read error is taken while the input lives.
            TFfmpegInput input(request.read, request.size);
            std::string error;
            if (!input.Open(error)) {
                run.end = DecoderRun::End::Failed;
                run.error = error;
            } else {
                TFfmpegDecoding decoding(input, request, calls);
                decoding.Run(run);
            }
            run.readError = input.ReadError();
        }
        // Only a finished run carries samples.
        if (run.end != DecoderRun::End::Finished) run.samples = {};
        if (calls.ended) calls.ended();
        return run;
    }

    loudness::Loudness Measure(std::span<const std::int16_t> samples, std::uint32_t sampleRate) override {
        return loudness::Measure(samples, sampleRate);
    }
};

}  // namespace

// C linkage lets dlsym find it by this name; every call returns the same static decoder.
extern "C" SoundDecoder* QuirnelSoundDecoder() {
    static TFfmpegSoundDecoder decoder;
    return &decoder;
}
