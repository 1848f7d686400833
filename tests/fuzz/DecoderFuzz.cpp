// libFuzzer target: any bytes, read as a sound file by FFmpeg's demuxers and
// decoders through the program's own I/O (the custom AVIOContext over a
// ReadAt), with its bounded probe, end in a run that stays within its
// bounds: no read outside the file or into no buffer, never more samples
// than the stop allows (and a frame's), no read error invented. The run's
// time and memory are libFuzzer's -timeout and -rss_limit_mb (tools/fuzz.sh).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "soundconversion/FfmpegDecoding.h"
#include "soundconversion/FfmpegInput.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The room of a copy at 22050 Hz (8 s), and the decoder's stop past it.
constexpr std::uint32_t Rate = 22050;
constexpr std::uint64_t StopAfter = 176456 + 441;
// What one frame may add past the stop: the largest frame any of the
// decoders gives, resampled from the lowest rate there is.
constexpr std::uint64_t LargestFrame = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace soundconversion;
    const soundformats::ReadAt memory = soundformats::ReadFromMemory(std::span(data, size));
    const soundformats::ReadAt checked = [&](std::uint64_t offset, unsigned char* into, std::size_t wanted) {
        Check(into != nullptr && wanted > 0);
        return memory(offset, into, wanted);
    };
    DecoderRequest request;
    request.read = checked;
    request.size = size;
    request.sampleRate = Rate;
    request.stopAfter = StopAfter;
    DecoderRun run;
    {
        TFfmpegInput input(checked, size);
        std::string error;
        if (input.Open(error)) {
            TFfmpegDecoding decoding(input, request, {});
            decoding.Run(run);
        } else {
            Check(!error.empty());
        }
        Check(!input.ReadError());
    }
    Check(run.sampleCount <= StopAfter + LargestFrame);
    Check(run.samples.size() <= run.sampleCount);
    if (run.end == DecoderRun::End::Finished) Check(run.samples.size() == run.sampleCount);
    return 0;
}
