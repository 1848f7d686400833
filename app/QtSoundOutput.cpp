// The audio system's side of TSoundOutput, with Qt Multimedia: playback through
// QAudioSink, devices through QMediaDevices.
#include <utility>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QMediaDevices>

#include "app/SoundOutput.h"

namespace {

QAudioFormat MonoFormat(std::uint32_t sampleRate) {
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(sampleRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

class TQtSoundOutput final : public TSoundOutput {
public:
    ~TQtSoundOutput() override {
        // A sink reads from playing_; a stopped one may still wait for its
        // deleteLater.
        if (sink_) sink_->disconnect(&owner_);
        sink_ = nullptr;
        // A sink deletes its platform side, which is a child of owner_ as
        // well: the sinks first, then what is left as owner_ goes. A stopped
        // sink still waits for its deleteLater, and a sink's end may process
        // events, in which others' come: each is deleted once.
        QList<QPointer<QAudioSink>> sinks;
        for (QAudioSink* sink : owner_.findChildren<QAudioSink*>(Qt::FindDirectChildrenOnly)) sinks.append(sink);
        for (const QPointer<QAudioSink>& sink : sinks) {
            if (!sink) continue;
            QCoreApplication::removePostedEvents(sink, QEvent::DeferredDelete);
            delete sink.data();
        }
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

private:
    QByteArray pcm_;
    QBuffer playing_;
    QAudioSink* sink_ = nullptr;
    QObject owner_;  // of the sink and the device watcher; goes before playing_
};

}  // namespace

extern "C" TSoundOutput* QuirnelNewSoundOutput() { return new TQtSoundOutput; }
