// Decoded sound of any sample format and channel count, as mono.
#pragma once

#include <cstdint>
#include <vector>

#include <QAudioBuffer>

// Collects decoded buffers of any sample format and channel count as mono,
// and gives them at the rate asked for. The decoder is asked for mono 16-bit
// samples at that rate; this keeps a backend that ignores the request right.
class TMonoMixer {
public:
    void Add(const QAudioBuffer& buffer);
    std::vector<std::int16_t> Samples(std::uint32_t sampleRate) const;

private:
    std::vector<float> mono_;   // -1 to 1
    int rate_ = 0;              // of the first buffer; the decoder keeps one rate
};
