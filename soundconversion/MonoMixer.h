// Decoded sound of any sample format and channel count, as mono.
#pragma once

#include <cstdint>
#include <vector>

#include <QAudioBuffer>

// Collects decoded buffers of any sample format and channel count as mono,
// and gives them at the rate asked for. The decoder is asked for mono 16-bit
// samples at that rate; this keeps a backend that ignores the request right.
// Channels are mixed by the mean of their amplitudes, as GStreamer mixes
// them: a stereo sound whose channels are the same is as loud as its mono.
class TMonoMixer {
public:
    void Add(const QAudioBuffer& buffer);
    std::vector<std::int16_t> Samples(std::uint32_t sampleRate) const;
    // How many samples Samples gives, without making them.
    std::uint64_t Count(std::uint32_t sampleRate) const;

private:
    std::vector<float> mono_;   // -1 to 1
    int rate_ = 0;              // of the first buffer; the decoder keeps one rate
};
