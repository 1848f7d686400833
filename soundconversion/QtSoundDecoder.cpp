// The decoder library: Qt Multimedia's QAudioDecoder over a file the caller
// reads, its buffers mixed down to mono as they come, run in a local event
// loop with a watchdog for a decoder that hangs.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include <QAudioDecoder>
#include <QAudioFormat>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QTimer>

#include "soundconversion/MonoMixer.h"
#include "soundconversion/SoundDecoder.h"
#include "soundconversion/SoundSourceHook.h"

using namespace soundconversion;

namespace {

// How often a run asks whether it is cancelled.
constexpr int CancelQuestionMs = 20;

SoundSourceHook& SourceHook() {
    static SoundSourceHook hook;
    return hook;
}

// The file as the decoder reads it, a read at a time through the caller. A
// read that fails ends the file there for the decoder; the run hands the
// failure back.
class TFileDevice final : public QIODevice {
public:
    TFileDevice(soundformats::ReadAt read, std::uint64_t size) : read_(std::move(read)), size_(size) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(size_); }
    bool atEnd() const override { return readError_ || QIODevice::atEnd(); }
    std::exception_ptr ReadError() const { return readError_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (readError_ || maxSize <= 0) return 0;
        try {
            return static_cast<qint64>(read_(static_cast<std::uint64_t>(pos()), reinterpret_cast<unsigned char*>(data),
                                             static_cast<std::size_t>(maxSize)));
        } catch (...) {
            readError_ = std::current_exception();
            return 0;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    soundformats::ReadAt read_;
    std::uint64_t size_;
    std::exception_ptr readError_;
};

#ifndef Q_OS_WIN
QAudioFormat MonoFormat(std::uint32_t sampleRate) {
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(sampleRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}
#endif

struct DecodingCalls {
    std::function<void()> delivered;  // a buffer of sound came
    std::function<void()> finished;   // the decoder says it has decoded all of it
    std::function<void(const QString& error)> failed;
};

// One QAudioDecoder's run, its buffers mixed down as they come. Its calls
// come from the event loop, and none comes once it has finished or failed,
// or once it is destroyed (which stops the decoder).
class TQtDecoding final {
public:
    TQtDecoding(std::uint32_t sampleRate, DecodingCalls calls) : sampleRate_(sampleRate), calls_(std::move(calls)) {}

    ~TQtDecoding() {
        decoder_.disconnect(&receiver_);
        decoder_.stop();
    }

    // False when the system has no decoder at all; failed may be called
    // before this returns.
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

    // The samples delivered so far, counted at the rate asked for.
    std::uint64_t SampleCount() const { return mixer_.Count(sampleRate_); }
    // The whole sound's length as the decoder reports it; -1 while it reports none.
    qint64 DurationMs() const { return duration_; }
    std::vector<std::int16_t> Samples() const { return mixer_.Samples(sampleRate_); }

private:
    // Nothing more is called once the decoding has ended; the decoder may
    // still send buffers left over from before its stop.
    void End() { decoder_.disconnect(&receiver_); }

    std::uint32_t sampleRate_;
    DecodingCalls calls_;
    TMonoMixer mixer_;
    qint64 duration_ = -1;
    QObject receiver_;  // of the decoder's signals; goes after the decoder
    QAudioDecoder decoder_;
};

// The event loop's application where the program has none (quirnel-cli):
// made once, kept for the process.
void MakeApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "quirnel-cli";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

class TQtSoundDecoder final : public SoundDecoder {
public:
    DecoderRun Run(const DecoderRequest& request, const ConversionCalls& calls) override;
};

DecoderRun TQtSoundDecoder::Run(const DecoderRequest& request, const ConversionCalls& calls) {
    MakeApplication();
    DecoderRun run;
    QEventLoop loop;
    std::optional<DecoderRun::End> end;
    const auto endWith = [&](DecoderRun::End how) {
        if (end) return;
        end = how;
        loop.quit();
    };

    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(DecoderSilenceLimit);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] { endWith(DecoderRun::End::Silent); });
    QTimer cancelQuestion;
    cancelQuestion.setInterval(CancelQuestionMs);
    QObject::connect(&cancelQuestion, &QTimer::timeout, &loop, [&] {
        if (calls.cancelled && calls.cancelled()) endWith(DecoderRun::End::Cancelled);
    });

    TFileDevice fileDevice(request.read, request.size);
    const std::unique_ptr<QIODevice> hooked = SourceHook() ? SourceHook()(fileDevice) : nullptr;
    if (calls.started) calls.started();
    std::unique_ptr<TQtDecoding> decoding;
    DecodingCalls decodingCalls;
    decodingCalls.delivered = [&] {
        watchdog.start();
        const std::uint64_t count = decoding->SampleCount();
        if (count > request.stopAfter) return endWith(DecoderRun::End::TooLong);
        std::uint64_t whole = request.expected;
        if (whole == 0 && decoding->DurationMs() > 0)
            whole = static_cast<std::uint64_t>(decoding->DurationMs()) * request.sampleRate / 1000;
        whole = whole == 0 ? request.stopAfter : std::min(whole, request.stopAfter);
        if (calls.progress) calls.progress(count, std::max<std::uint64_t>(whole, 1));
    };
    decodingCalls.finished = [&] { endWith(DecoderRun::End::Finished); };
    decodingCalls.failed = [&](const QString& error) {
        run.error = error.toStdString();
        endWith(DecoderRun::End::Failed);
    };
    decoding = std::make_unique<TQtDecoding>(request.sampleRate, decodingCalls);
    if (!decoding->Start(hooked ? hooked.get() : &fileDevice)) {
        if (calls.ended) calls.ended();
        run.end = DecoderRun::End::NoDecoder;
        return run;
    }
    watchdog.start();
    cancelQuestion.start();
    // Left without an end (the application quits): cancelled.
    if (!end) loop.exec();
    run.end = end.value_or(DecoderRun::End::Cancelled);
    run.sampleCount = decoding->SampleCount();
    run.durationMs = decoding->DurationMs();
    if (run.end == DecoderRun::End::Finished) run.samples = decoding->Samples();
    decoding.reset();
    watchdog.stop();
    cancelQuestion.stop();
    run.readError = fileDevice.ReadError();
    if (calls.ended) calls.ended();
    return run;
}

}  // namespace

void SetSoundSourceHook(SoundSourceHook hook) { SourceHook() = std::move(hook); }

extern "C" SoundDecoder* QuirnelSoundDecoder() {
    static TQtSoundDecoder decoder;
    return &decoder;
}
