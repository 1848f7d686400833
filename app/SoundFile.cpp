#include "app/SoundFile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QIODevice>
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "app/SoundOutput.h"
#include "fileio/File.h"
#include "soundformats/SoundFacts.h"
#include "startsound/SoundCopy.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

using soundformats::AtRate;
using soundformats::Rounding;
using soundformats::SecondsText;
using soundformats::SoundFacts;

namespace {

using namespace std::chrono_literals;

// A decoder that neither delivers sound nor ends for this long is taken as hung.
constexpr auto DecoderSilenceLimit = 10s;
constexpr int ProgressShownAfterMs = 500;
constexpr int ProgressSteps = 1000;
// Decoding stops this far past the room: a resampler may give a few samples
// more on the way than in the end.
constexpr std::uint32_t StopMarginMs = 20;
// A sound that decodes this much shorter than its file states is damaged.
constexpr std::uint32_t DamageMarginMs = 50;

std::string Quoted(const std::filesystem::path& path) { return "\"" + fileio::DisplayPath(path) + "\""; }

std::uint64_t Milliseconds(std::uint32_t ms, std::uint32_t sampleRate) {
    return AtRate(ms, 1000, sampleRate);
}

SoundSourceHook& SourceHook() {
    static SoundSourceHook hook;
    return hook;
}

// The file as the decoder reads it: through the file layer, which holds it
// for exclusive use, a read at a time, so that no more of the file is in
// memory than the decoder asks for. A read that fails ends the file there
// for the decoder; the conversion then reports the failure.
class TSoundFileDevice final : public QIODevice {
public:
    explicit TSoundFileDevice(fileio::File file) : file_(std::move(file)), size_(file_.Size()) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(size_); }
    bool atEnd() const override { return readError_.has_value() || QIODevice::atEnd(); }
    const std::optional<fileio::FileError>& ReadError() const { return readError_; }
    void CloseFile() { file_.Close(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (readError_ || maxSize <= 0) return 0;
        try {
            file_.Seek(static_cast<std::uint64_t>(pos()));
            return static_cast<qint64>(file_.ReadUpTo(data, static_cast<std::size_t>(maxSize)));
        } catch (const fileio::FileError& error) {
            readError_ = error;
            return 0;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    fileio::File file_;
    std::uint64_t size_;
    std::optional<fileio::FileError> readError_;
};

// While a conversion runs: no click or key reaches anything but its progress
// dialog, so that no other handler runs meanwhile and nothing typed ahead
// answers the box that follows; and the window it runs over closing ends it.
class TConversionInputGuard final : public QObject {
public:
    TConversionInputGuard(QProgressDialog* dialog, QWidget* window, std::function<void()> windowClosing)
        : dialog_(dialog), window_(window), windowClosing_(std::move(windowClosing)) {
        qApp->installEventFilter(this);
    }
    ~TConversionInputGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Close:
                if (window_ && watched == window_) windowClosing_();
                return false;
            case QEvent::ShortcutOverride:
                if (IsDialogs(watched)) return false;
                // Accepted: the key is the focus widget's, so that no shortcut fires.
                event->accept();
                return true;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::InputMethod:
                return !IsDialogs(watched);
            default:
                return false;
        }
    }

private:
    bool IsDialogs(QObject* object) const {
        if (!dialog_) return false;
        if (auto* window = qobject_cast<QWindow*>(object)) return window == dialog_->windowHandle();
        for (; object; object = object->parent())
            if (object == dialog_) return true;
        return false;
    }

    QPointer<QProgressDialog> dialog_;
    QPointer<QWidget> window_;
    std::function<void()> windowClosing_;
};

// The window a conversion runs over when none is given: the active one, or
// else the visible main window (a file dialog that just closed may still be
// the active window, hidden).
QWidget* MainWindow() {
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget)) return widget;
    return nullptr;
}

// How a run of the decoder ended.
struct DecoderRun {
    enum class End { Finished, Failed, TooLong, Silent, Cancelled, NoDecoder };
    End end = End::Cancelled;
    std::vector<std::int16_t> samples;  // Finished: all of them
    std::uint64_t sampleCount = 0;      // delivered, at the rate asked for
    qint64 durationMs = -1;             // as the decoder reported it
    QString error;                      // Failed: the decoder's words
};

// Runs the decoder over source in a local event loop, with the progress
// dialog, Cancel and the watchdog, until it ends or has delivered more than
// stopAfter samples. expected: the samples the whole sound will likely have,
// for the progress (0 when unknown).
DecoderRun RunDecoder(TSoundOutput& output, QIODevice* source, std::uint32_t sampleRate, std::uint64_t stopAfter,
                      std::uint64_t expected, const QString& name, QWidget* progressParent) {
    DecoderRun run;
    QEventLoop loop;
    std::optional<DecoderRun::End> end;
    const auto endWith = [&](DecoderRun::End how) {
        if (end) return;
        end = how;
        loop.quit();
    };

    QWidget* window = progressParent ? progressParent->window() : MainWindow();
    QProgressDialog progress(window);
    progress.setWindowTitle(QGuiApplication::applicationDisplayName());
    progress.setLabelText(QObject::tr("Converting %1...").arg(name));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setRange(0, ProgressSteps);
    // Escape or a click cancels; Enter and Space, typed ahead for what
    // follows, do not.
    auto* cancel = new QPushButton(QObject::tr("Cancel"), &progress);
    cancel->setAutoDefault(false);
    cancel->setFocusPolicy(Qt::NoFocus);
    progress.setCancelButton(cancel);
    progress.setMinimumDuration(ProgressShownAfterMs);
    progress.setValue(0);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { endWith(DecoderRun::End::Cancelled); });

    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(DecoderSilenceLimit);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] { endWith(DecoderRun::End::Silent); });

    std::unique_ptr<TSoundOutput::TDecoding> decoding;
    std::optional<TConversionInputGuard> guard;
    guard.emplace(&progress, window, [&] { endWith(DecoderRun::End::Cancelled); });
    TSoundOutput::DecodingCalls calls;
    calls.delivered = [&] {
        watchdog.start();
        const std::uint64_t count = decoding->SampleCount();
        if (count > stopAfter) return endWith(DecoderRun::End::TooLong);
        std::uint64_t whole = expected;
        if (whole == 0 && decoding->DurationMs() > 0)
            whole = AtRate(static_cast<std::uint64_t>(decoding->DurationMs()), 1000, sampleRate);
        whole = whole == 0 ? stopAfter : std::min(whole, stopAfter);
        const int step = static_cast<int>(std::min<std::uint64_t>(count * ProgressSteps / std::max<std::uint64_t>(whole, 1),
                                                                  ProgressSteps - 1));
        if (step > progress.value()) progress.setValue(step);
    };
    calls.finished = [&] { endWith(DecoderRun::End::Finished); };
    calls.failed = [&](const QString& error) {
        run.error = error;
        endWith(DecoderRun::End::Failed);
    };
    decoding = output.StartDecoding(source, sampleRate, calls);
    if (!decoding) {
        run.end = DecoderRun::End::NoDecoder;
        return run;
    }
    watchdog.start();
    // Left without an end (the application quits): cancelled.
    if (!end) loop.exec();
    run.end = end.value_or(DecoderRun::End::Cancelled);
    run.sampleCount = decoding->SampleCount();
    run.durationMs = decoding->DurationMs();
    if (run.end == DecoderRun::End::Finished) run.samples = decoding->Samples();
    decoding.reset();
    watchdog.stop();
    progress.hide();
    // Clicks and keys that came meanwhile go to the guard now, not to what follows.
    QCoreApplication::processEvents();
    guard.reset();
    return run;
}

std::string DecoderSaid(const QString& error) {
    return error.isEmpty() ? std::string() : "\nThe decoder said: " + error.toStdString();
}

// A conversion's checks of what the file states and what the decoder gives,
// and its refusals in words.
class TConversionChecks {
public:
    TConversionChecks(const std::filesystem::path& path, std::uint32_t sampleRate, SoundFacts facts)
        : path_(path), sampleRate_(sampleRate), facts_(std::move(facts)) {
        if (facts_.stated) stated_ = AtRate(facts_.stated->samples, facts_.stated->sampleRate, sampleRate_);
        if (facts_.mp3 && facts_.mp3->gapless)
            aroundTheSound_ = AtRate(facts_.mp3->gapless->encoderDelay + facts_.mp3->gapless->padding +
                                         soundformats::Mp3DecoderDelay,
                                     facts_.mp3->sampleRate, sampleRate_);
    }

    // Where the decoder stops: past the room, with the samples around an
    // MP3's sound, which come out of the decoder too.
    std::uint64_t StopAfter() const { return longest_ + Milliseconds(StopMarginMs, sampleRate_) + aroundTheSound_; }
    // What the decoder will likely give, for the progress; 0 when unknown.
    std::uint64_t Expected() const { return stated_ ? *stated_ + aroundTheSound_ : 0; }

    // Before the decoder: what the file's header tells. A WAV's header is its
    // length, so one too long need not be decoded at all.
    void CheckHeader() const {
        switch (facts_.verdict) {
            case SoundFacts::Verdict::Decode: break;
            case SoundFacts::Verdict::NotASound:
                throw std::runtime_error(Quoted(path_) + " is not a sound file that Quirnel can read: " + facts_.why +
                                         ". Nothing was written.");
            case SoundFacts::Verdict::NoSound:
                throw std::runtime_error(Quoted(path_) + " holds no sound: " + facts_.why + ". Nothing was written.");
            case SoundFacts::Verdict::Damaged:
                throw std::runtime_error(Quoted(path_) + " is damaged: " + facts_.why + ". Nothing was written.");
        }
        if (facts_.wav && stated_ && *stated_ > StopAfter()) throw TooLong(StatedLength() + " s long");
    }

    // A run that did not finish.
    [[noreturn]] void RefuseRun(const DecoderRun& run) const {
        switch (run.end) {
            case DecoderRun::End::Cancelled:
                throw ConversionCancelled("The conversion of " + Quoted(path_) + " was cancelled. Nothing was written.");
            case DecoderRun::End::NoDecoder:
                throw std::runtime_error("Cannot convert " + Quoted(path_) +
                                         ": this system has no sound decoder for Qt Multimedia. Nothing was written");
            case DecoderRun::End::Silent:
                throw std::runtime_error("Cannot convert " + Quoted(path_) +
                                         ": the decoder neither delivered sound nor ended for " +
                                         std::to_string(std::chrono::seconds(DecoderSilenceLimit).count()) +
                                         " s. Nothing was written");
            case DecoderRun::End::TooLong:
                // Its length as the file states it, or as the decoder reports it.
                if (stated_ && *stated_ > longest_) throw TooLong(StatedLength() + " s long");
                if (run.durationMs > 0 && AtRate(static_cast<std::uint64_t>(run.durationMs), 1000, sampleRate_) > longest_)
                    throw TooLong(SecondsText(static_cast<std::uint64_t>(run.durationMs), 1000) + " s long");
                throw TooLong("longer than " + Length(run.sampleCount - aroundTheSound_) + " s");
            case DecoderRun::End::Finished:
            case DecoderRun::End::Failed:
                break;
        }
        // Nothing decoded: a file of a format the program knows is damaged
        // from its start; any other is none it can read.
        if (run.sampleCount == 0 && facts_.format == soundformats::SoundFormat::Unknown)
            throw std::runtime_error(Quoted(path_) + " is not a sound file that Quirnel can read. Nothing was written." +
                                     DecoderSaid(run.error));
        throw Damaged(StopsAfter(run.sampleCount) + OfStated(), run.error);
    }

    // A finished run's sound: an MP3's without its delay and padding, if it
    // fits the room and is as long as the file states (or as the decoder
    // reports, where that is no estimate).
    std::vector<std::int16_t> SoundOf(DecoderRun run) const {
        std::vector<std::int16_t> samples = std::move(run.samples);
        if (facts_.mp3) {
            const soundformats::SampleRange sound = soundformats::Mp3SoundRange(*facts_.mp3, samples.size(), sampleRate_);
            samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(sound.first + sound.count), samples.end());
            samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(sound.first));
        }
        if (samples.size() > longest_) throw TooLong(SecondsText(samples.size(), sampleRate_, Rounding::Up) + " s long");
        std::optional<std::uint64_t> announced = stated_;
        std::string ofAnnounced = OfStated();
        if (!announced && facts_.DecoderLengthIsExact() && run.durationMs > 0) {
            announced = AtRate(static_cast<std::uint64_t>(run.durationMs), 1000, sampleRate_);
            ofAnnounced = " of the " + SecondsText(static_cast<std::uint64_t>(run.durationMs), 1000) +
                          " s the decoder reports";
        }
        if (announced && samples.size() + Milliseconds(DamageMarginMs, sampleRate_) < *announced)
            throw Damaged(StopsAfter(samples.size()) + ofAnnounced);
        if (samples.empty()) throw std::runtime_error(Quoted(path_) + " holds no sound. Nothing was written");
        return samples;
    }

private:
    std::string Length(std::uint64_t samples) const { return SecondsText(samples, sampleRate_, Rounding::Down); }
    std::string StatedLength() const {
        return SecondsText(facts_.stated->samples, facts_.stated->sampleRate, Rounding::Up);
    }
    std::string OfStated() const { return stated_ ? " of the " + StatedLength() + " s it states" : ""; }
    std::string StopsAfter(std::uint64_t samples) const {
        return samples == 0 ? "none of its sound can be decoded" : "its sound stops after " + Length(samples) + " s";
    }
    std::runtime_error Damaged(const std::string& why, const QString& decoderSaid = QString()) const {
        return std::runtime_error(Quoted(path_) + " is damaged: " + why + ". Nothing was written." +
                                  DecoderSaid(decoderSaid));
    }
    // "is 4.001 s long", "is longer than 4.020 s", against the longest that fits.
    std::runtime_error TooLong(const std::string& length) const {
        return std::runtime_error(Quoted(path_) + " is " + length + ": at " + std::to_string(sampleRate_) +
                                  " Hz the longest sound that fits is " + Length(longest_) + " s. Nothing was written.");
    }

    const std::filesystem::path& path_;
    std::uint32_t sampleRate_;
    SoundFacts facts_;
    std::uint64_t longest_ = vagcodec::MaxSamplesForImageSize(startsound::SoundLength);
    std::optional<std::uint64_t> stated_;  // the file's length, at the rate asked for
    std::uint64_t aroundTheSound_ = 0;
};

}  // namespace

bool IsSoundFileToConvert(const std::filesystem::path& path) {
    // As UTF-16, which holds every name on every system.
    std::u16string extension = path.extension().u16string();
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (extension != u".wav" && extension != u".flac" && extension != u".ogg" && extension != u".mp3") return false;
    // A VAG under another name goes the way of every VAG.
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    std::array<unsigned char, vagcodec::MagicSize> start{};
    const std::size_t read = file.ReadUpTo(start.data(), start.size());
    file.Close();
    return !vagcodec::StartsWithVagMagic(std::span(start.data(), read));
}

void SetSoundSourceHook(SoundSourceHook hook) { SourceHook() = std::move(hook); }

std::vector<std::int16_t> DecodeSoundFile(const std::filesystem::path& path, std::uint32_t sampleRate,
                                          QWidget* progressParent) {
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    const TConversionChecks checks(path, sampleRate,
                                   soundformats::InspectSoundFile(
                                       [&file](std::uint64_t offset, unsigned char* into, std::size_t size) {
                                           file.Seek(offset);
                                           return file.ReadUpTo(into, size);
                                       },
                                       file.Size()));
    checks.CheckHeader();

    QString whyNot;
    const std::unique_ptr<TSoundOutput> sound = CreateSoundOutput(&whyNot);
    if (!sound)
        throw std::runtime_error("Cannot convert " + Quoted(path) + ": Qt Multimedia could not be loaded (" +
                                 whyNot.toStdString() + "). Nothing was written");

    TSoundFileDevice fileDevice(std::move(file));
    const std::unique_ptr<QIODevice> hooked = SourceHook() ? SourceHook()(fileDevice) : nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DecoderRun run = RunDecoder(*sound, hooked ? hooked.get() : &fileDevice, sampleRate, checks.StopAfter(),
                                checks.Expected(), QString::fromStdString(fileio::DisplayPath(path.filename())),
                                progressParent);
    QApplication::restoreOverrideCursor();
    if (fileDevice.ReadError()) throw *fileDevice.ReadError();
    fileDevice.CloseFile();
    if (run.end != DecoderRun::End::Finished) checks.RefuseRun(run);
    return checks.SoundOf(std::move(run));
}

namespace {

constexpr std::uint32_t DefaultSampleRate = 44100;

std::uint32_t SampleRateOfSoundIn(const std::filesystem::path& opening) {
    const std::optional<vagcodec::VagHeader> header = vagcodec::ParseVagHeader(startsound::ReadFirstCopy(opening));
    return header && header->sampleRate != 0 ? header->sampleRate : DefaultSampleRate;
}

}  // namespace

ConvertedSound ConvertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                QWidget* progressParent) {
    ConvertedSound converted;
    converted.sampleRate = SampleRateOfSoundIn(opening);
    converted.samples = DecodeSoundFile(soundFile, converted.sampleRate, progressParent);
    converted.image = vagcodec::EncodeVag(converted.samples, converted.sampleRate, "ColdBoot.aif");
    converted.image.resize(startsound::SoundLength, 0);
    converted.description = "Converted " + fileio::DisplayPath(soundFile.filename()) + ": " +
                            SecondsText(converted.samples.size(), converted.sampleRate) + " s at " +
                            std::to_string(converted.sampleRate) + " Hz";
    return converted;
}

startsound::InsertOutcome InsertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                          const startsound::Log& log, const startsound::Confirm& confirm,
                                          const std::filesystem::path& backupsFolder, QWidget* progressParent) {
    const ConvertedSound converted = ConvertSoundFile(opening, soundFile, progressParent);
    log(converted.description);
    return startsound::InsertSoundImage(opening, converted.image, log, confirm, backupsFolder);
}
