// The audio system's side of TSoundOutput, with Qt Multimedia: playback through
// QAudioSink, devices through QMediaDevices, decoding through QAudioDecoder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include "app/MonoMixer.h"
#include "app/SoundOutput.h"

namespace {

QAudioFormat MonoFormat(std::uint32_t sampleRate) {
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(sampleRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// A sample of any of Qt's formats as a value from -1 to 1.
float SampleValue(const unsigned char* at, QAudioFormat::SampleFormat format) {
    const auto load = [at](auto value) {
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    switch (format) {
        case QAudioFormat::UInt8: return (*at - 128) / 128.0f;
        case QAudioFormat::Int16: return load(std::int16_t{}) / 32768.0f;
        case QAudioFormat::Int32: return static_cast<float>(load(std::int32_t{}) / 2147483648.0);
        case QAudioFormat::Float: return load(0.0f);
        default: return 0;
    }
}

}  // namespace

void TMonoMixer::Add(const QAudioBuffer& buffer) {
    const QAudioFormat format = buffer.format();
    const int channels = format.channelCount(), bytes = format.bytesPerSample();
    if (!buffer.isValid() || channels < 1 || bytes < 1) return;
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
    return static_cast<std::uint64_t>(std::floor((mono_.size() - 1) / (double(rate_) / sampleRate))) + 1;
}

std::vector<std::int16_t> TMonoMixer::Samples(std::uint32_t sampleRate) const {
    const auto toSample = [](float value) {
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
        const std::size_t after = std::min(before + 1, mono_.size() - 1);
        const float part = static_cast<float>(at - before);
        samples.push_back(toSample(mono_[before] * (1 - part) + mono_[after] * part));
    }
    return samples;
}

namespace {

// One QAudioDecoder's run, its buffers mixed down as they come.
class TQtDecoding final : public TSoundOutput::TDecoding {
public:
    TQtDecoding(std::uint32_t sampleRate, TSoundOutput::DecodingCalls calls)
        : sampleRate_(sampleRate), calls_(std::move(calls)) {}

    ~TQtDecoding() override {
        decoder_.disconnect(&receiver_);
        decoder_.stop();
    }

    bool Start(QIODevice* source) {
        if (!decoder_.isSupported()) return false;
#ifndef Q_OS_WIN
        decoder_.setAudioFormat(MonoFormat(sampleRate_));
#endif
        // On Windows the sound comes in the file's own format, and the mixer
        // mixes it down and resamples it: Media Foundation's backend converts
        // through Windows' resampler object, and where that cannot take the
        // formats (as under Wine) it neither decodes nor reports an error.
        decoder_.setSourceDevice(source);
        QObject::connect(&decoder_, &QAudioDecoder::bufferReady, &receiver_, [this] {
            mixer_.Add(decoder_.read());
            calls_.delivered();
        });
        QObject::connect(&decoder_, &QAudioDecoder::durationChanged, &receiver_, [this](qint64 duration) {
            if (duration > 0) duration_ = duration;
        });
        QObject::connect(&decoder_, &QAudioDecoder::finished, &receiver_, [this] {
            End();
            calls_.finished();
        });
        QObject::connect(&decoder_, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &receiver_, [this] {
            const QString error =
                decoder_.errorString().isEmpty() ? QStringLiteral("unknown error") : decoder_.errorString();
            End();
            calls_.failed(error);
        });
        decoder_.start();
        return true;
    }

    std::uint64_t SampleCount() const override { return mixer_.Count(sampleRate_); }
    qint64 DurationMs() const override { return duration_; }
    std::vector<std::int16_t> Samples() const override { return mixer_.Samples(sampleRate_); }

private:
    // Nothing more is called once the decoding has ended; the decoder may
    // still send buffers left over from before its stop.
    void End() { decoder_.disconnect(&receiver_); }

    std::uint32_t sampleRate_;
    TSoundOutput::DecodingCalls calls_;
    TMonoMixer mixer_;
    qint64 duration_ = -1;
    QObject receiver_;  // of the decoder's signals; goes after the decoder
    QAudioDecoder decoder_;
};

class TQtSoundOutput final : public TSoundOutput {
public:
    ~TQtSoundOutput() override {
        // A sink reads from playing_; a stopped one may still wait for its
        // deleteLater.
        if (sink_) sink_->disconnect(&owner_);
        sink_ = nullptr;
        // A sink deletes its platform side, which is a child of owner_ as
        // well: the sinks first, then what is left as owner_ goes.
        for (QAudioSink* sink : owner_.findChildren<QAudioSink*>(Qt::FindDirectChildrenOnly)) delete sink;
    }

    bool HasOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }

    bool CanPlayAt(std::uint32_t sampleRate) override {
        return QMediaDevices::defaultAudioOutput().isFormatSupported(MonoFormat(sampleRate));
    }

    void WatchDevices(std::function<void()> changed) override {
        auto* devices = new QMediaDevices(&owner_);
        QObject::connect(devices, &QMediaDevices::audioOutputsChanged, devices, std::move(changed));
    }

    void Play(const QByteArray& pcm, std::uint32_t sampleRate, std::function<void()> finished) override {
        Stop();
        pcm_ = pcm;
        sink_ = new QAudioSink(QMediaDevices::defaultAudioOutput(), MonoFormat(sampleRate), &owner_);
        // Idle: all of the sound has been played. Stopped with an error: the
        // device went away or refused the sound.
        QObject::connect(sink_, &QAudioSink::stateChanged, &owner_, [this, finished](QAudio::State state) {
            if (state == QAudio::IdleState || (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError)) {
                Stop();
                finished();
            }
        });
        playing_.setBuffer(&pcm_);
        playing_.open(QIODevice::ReadOnly);
        sink_->start(&playing_);
    }

    void Stop() override {
        if (!sink_) return;
        QAudioSink* sink = std::exchange(sink_, nullptr);
        sink->disconnect(&owner_);
        sink->stop();
        // It may be in the middle of sending the signal that ended it.
        sink->deleteLater();
        playing_.close();
    }

    std::unique_ptr<TDecoding> StartDecoding(QIODevice* source, std::uint32_t sampleRate,
                                             DecodingCalls calls) override;

private:
    QByteArray pcm_;
    QBuffer playing_;
    QAudioSink* sink_ = nullptr;
    QObject owner_;  // of the sink and the device watcher; goes before playing_
};

std::unique_ptr<TSoundOutput::TDecoding> TQtSoundOutput::StartDecoding(QIODevice* source, std::uint32_t sampleRate,
                                                                       DecodingCalls calls) {
    auto decoding = std::make_unique<TQtDecoding>(sampleRate, std::move(calls));
    if (!decoding->Start(source)) return nullptr;
    return decoding;
}

}  // namespace

extern "C" TSoundOutput* QuirnelNewSoundOutput() { return new TQtSoundOutput; }
