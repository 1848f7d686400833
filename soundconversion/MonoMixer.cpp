/*
 * Mixes decoded buffers of any Qt sample format and channel count into one mono float track, then
 * gives it out as 16-bit samples. When the requested rate differs from the first buffer's rate,
 * the track is resampled by linear interpolation. Count uses the same formula as Samples, so it
 * predicts Samples' size without building it.
 */
#include "soundconversion/MonoMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QAudioFormat>

namespace {

// A sample of any of Qt's formats as a value from -1 to 1.
float SampleValue(const unsigned char* at, QAudioFormat::SampleFormat format) {
    // memcpy avoids an unaligned read; the argument only chooses the type that is read.
    const auto load = [at](auto value) {
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    switch (format) {
        // Unsigned 8-bit is centred on 128: 0 gives -1 and 255 gives 127/128.
        case QAudioFormat::UInt8: return (*at - 128) / 128.0f;
        case QAudioFormat::Int16: return load(std::int16_t{}) / 32768.0f;
        case QAudioFormat::Int32: return static_cast<float>(load(std::int32_t{}) / 2147483648.0);
        case QAudioFormat::Float: return load(0.0f);
        // Any other format adds silence.
        default: return 0;
    }
}

}  // namespace

void TMonoMixer::Add(const QAudioBuffer& buffer) {
    const QAudioFormat format = buffer.format();
    const int channels = format.channelCount(), bytes = format.bytesPerSample();
    if (!buffer.isValid() || channels < 1 || bytes < 1) return;
    // Only the first buffer sets the rate; later buffers are taken to have the same rate.
    if (rate_ == 0) rate_ = format.sampleRate();
    const auto* data = buffer.constData<unsigned char>();
    for (qsizetype frame = 0; frame < buffer.frameCount(); ++frame) {
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += SampleValue(data + (frame * channels + channel) * bytes, format.sampleFormat());
        mono_.push_back(sum / channels);
    }
}

std::uint64_t TMonoMixer::Count(std::uint32_t sampleRate) const {
    if (rate_ <= 0 || static_cast<std::uint32_t>(rate_) == sampleRate || mono_.empty()) return mono_.size();
    // For example, 44100 samples taken from 44100 Hz to 22050 Hz: step 2, floor(44099 / 2) + 1 =
    // 22050.
    return static_cast<std::uint64_t>(std::floor((mono_.size() - 1) / (double(rate_) / sampleRate))) + 1;
}

std::vector<std::int16_t> TMonoMixer::Samples(std::uint32_t sampleRate) const {
    const auto toSample = [](float value) {
        // A value of 1.0 gives 32768, which is clamped to 32767.
        return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
    };
    std::vector<std::int16_t> samples;
    if (rate_ <= 0 || static_cast<std::uint32_t>(rate_) == sampleRate || mono_.empty()) {
        samples.reserve(mono_.size());
        for (float value : mono_) samples.push_back(toSample(value));
        return samples;
    }
    // Linear interpolation: on Windows, and for a backend that ignores the format asked for.
    const double step = double(rate_) / sampleRate;
    const auto count = static_cast<std::size_t>(Count(sampleRate));
    samples.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        const double at = n * step;
        const auto before = static_cast<std::size_t>(at);
        // The clamp keeps the last position from reading past the end.
        const std::size_t after = std::min(before + 1, mono_.size() - 1);
        const float part = static_cast<float>(at - before);
        samples.push_back(toSample(mono_[before] * (1 - part) + mono_[after] * part));
    }
    return samples;
}

