// One run of FFmpeg's decoder over an opened file: its best audio stream
// decoded packet by packet, each frame mixed down to mono and resampled by
// swresample with the SoX resampler, on the caller's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "soundconversion/SoundDecoder.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace soundconversion {

class TFfmpegInput;

class TFfmpegDecoding {
public:
    TFfmpegDecoding(TFfmpegInput& input, const DecoderRequest& request, const ConversionCalls& calls);
    ~TFfmpegDecoding();
    TFfmpegDecoding(const TFfmpegDecoding&) = delete;
    TFfmpegDecoding& operator=(const TFfmpegDecoding&) = delete;

    // Fills run: its end, its samples, what the container states.
    void Run(DecoderRun& run);

private:
    bool OpenDecoder(DecoderRun& run);
    void ReserveForStatedLength(DecoderRun& run) const;
    bool StatedTooLong(DecoderRun& run) const;
    // Frames the decoder has ready, converted; false ends the run as said in run.
    bool TakeFrames(DecoderRun& run);
    bool Convert(const AVFrame* frame, DecoderRun& run);
    bool StartResampler(const AVFrame* frame, DecoderRun& run);
    void Progress(const AVPacket* packet) const;

    TFfmpegInput& input_;
    const DecoderRequest request_;
    const ConversionCalls calls_;
    int stream_ = -1;
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    // What the resampler was made for: a frame otherwise is a change midway.
    int inputFormat_ = -1, inputRate_ = 0, inputChannels_ = 0;
    std::vector<std::int16_t> converted_;
    int decodeErrors_ = 0;  // packets and frames left out
};

}  // namespace soundconversion
