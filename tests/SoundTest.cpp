// The "Sound: " panel and the insertion of sound files of any format, driven
// through the real main window as a user drives it. Every sound is synthetic: VAG
// images made by the codec, WAV files written here, files of every other
// format made by ffmpeg at test time. Playback goes to a PulseAudio server of the
// tests' own (tools/audio-server.sh), whose null sink records what it gets.
#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "app/FitView.h"
#include "app/FitWindow.h"
#include "app/SoundFile.h"
#include "app/SoundOutput.h"
#include "app/SoundPanel.h"
#include "app/Waveform.h"
#include "backups/Backups.h"
#include "soundfitting/SoundFitting.h"
#include "startsound/StartupSound.h"
#include "support/AudioServer.h"
#include "support/WindowSession.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

using namespace testsupport;
using startsound::SoundLength;
using startsound::SoundStart;
using Samples = std::vector<std::int16_t>;

namespace {

constexpr double Pi = 3.14159265358979323846;

// A sine tone, then as much silence.
Samples Tone(double seconds, int rate, double frequency, int amplitude, double silence = 0) {
    Samples samples(static_cast<std::size_t>(std::lround((seconds + silence) * rate)));
    const auto toneEnd = static_cast<std::size_t>(std::lround(seconds * rate));
    for (std::size_t n = 0; n < toneEnd; ++n)
        samples[n] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * Pi * frequency * n / rate)));
    return samples;
}

// The same samples in every channel.
Samples Interleaved(const Samples& mono, int channels) {
    Samples frames;
    for (std::int16_t sample : mono) frames.insert(frames.end(), channels, sample);
    return frames;
}

void PutLittleEndian(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A 16-bit PCM WAV file of interleaved frames.
Bytes WavFile(const Samples& frames, int channels, int rate) {
    const auto data = static_cast<std::uint32_t>(frames.size() * 2);
    Bytes bytes{'R', 'I', 'F', 'F'};
    PutLittleEndian(bytes, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<unsigned char>(c));
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, channels, 2);
    PutLittleEndian(bytes, rate, 4);
    PutLittleEndian(bytes, rate * channels * 2, 4);
    PutLittleEndian(bytes, channels * 2, 2);
    PutLittleEndian(bytes, 16, 2);
    for (char c : std::string("data")) bytes.push_back(static_cast<unsigned char>(c));
    PutLittleEndian(bytes, data, 4);
    for (std::int16_t sample : frames) PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

// A sound as a copy holds it: the VAG image filled up with zero bytes.
Bytes CopyOf(const Samples& samples, std::uint32_t rate) {
    Bytes image = vagcodec::EncodeVag(samples, rate, "ColdBoot.aif");
    image.resize(SoundLength, 0);
    return image;
}

// A synthetic opening_plugin.rco holding the sound, or none (pattern bytes).
Bytes OpeningWith(const Samples& samples, std::uint32_t rate) {
    Bytes opening = Pattern(startsound::OpeningFileSize, 31);
    if (!samples.empty()) opening = InsertedOpening(opening, CopyOf(samples, rate));
    return opening;
}

// A 440 Hz stereo tone of a second at 48000 Hz. ffmpeg's tone is at 1/8 of
// full scale (4096), and each channel of its stereo 3 dB lower (2896).
void MakeWithFfmpeg(const std::filesystem::path& path) {
    const int status = QProcess::execute(QStringLiteral("ffmpeg"),
                                         {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                          "sine=frequency=440:duration=1:sample_rate=48000", "-ac", "2",
                                          ToQString(path)});
    QCOMPARE(status, 0);
}

// Seconds with three decimals, rounded up or down.
QString SecondsUp(std::size_t samples, int rate) {
    return QString::number(std::ceil(double(samples) * 1000 / rate) / 1000, 'f', 3);
}
QString SecondsDown(std::size_t samples, int rate) {
    return QString::number(std::floor(double(samples) * 1000 / rate) / 1000, 'f', 3);
}

// ffmpeg with the arguments, run to its end: true when it succeeded.
bool Ffmpeg(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("ffmpeg"), QStringList{"-loglevel", "error", "-y"} + arguments) == 0;
}

// A sine tone made by ffmpeg, at 1/8 of full scale.
QStringList FfmpegTone(double seconds, int rate) {
    return {"-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=440:duration=%1:sample_rate=%2").arg(seconds).arg(rate)};
}

// Counts the bytes asked for in reads of one file, while it lives.
class ReadCounter {
public:
    explicit ReadCounter(const std::filesystem::path& path) : path_(path) {
        fileio::SetFaultHook([this](const fileio::OperationInfo& operation) {
            if (operation.operation == fileio::Operation::Read && operation.path == path_) bytes_ += operation.size;
            return fileio::Fault::None;
        });
    }
    ~ReadCounter() { fileio::SetFaultHook({}); }
    std::uint64_t Bytes() const { return bytes_; }

private:
    std::filesystem::path path_;
    std::atomic<std::uint64_t> bytes_{0};
};

// Makes every read of one file slow while it lives, as a slow network drive
// does: a decoder that reads it runs long enough to be cancelled.
class SlowReads {
public:
    SlowReads(const std::filesystem::path& path, int msEach) : path_(path) {
        fileio::SetFaultHook([this, msEach](const fileio::OperationInfo& operation) {
            if (operation.operation == fileio::Operation::Read && operation.path == path_)
                QThread::msleep(static_cast<unsigned long>(msEach));
            return fileio::Fault::None;
        });
    }
    ~SlowReads() { fileio::SetFaultHook({}); }

private:
    std::filesystem::path path_;
};


// How a converted tone came out in the first copy.
struct Heard {
    std::uint32_t rate = 0;
    std::size_t samples = 0;
    int peak = 0;
    int crossings = 0;  // upward crossings: a 440 Hz tone of a second has 440
};

Heard Listen(const Bytes& opening) {
    const auto sound = vagcodec::DecodeVag(std::span(opening).subspan(SoundStart, SoundLength));
    if (!sound) return {};
    Heard heard{sound->sampleRate, sound->samples.size()};
    for (std::int16_t sample : sound->samples) heard.peak = std::max(heard.peak, std::abs(int{sample}));
    // From below a quarter of the peak to above it: noise near silence does not count.
    bool low = false;
    for (std::int16_t sample : sound->samples) {
        if (sample < -heard.peak / 4) low = true;
        if (low && sample > heard.peak / 4) {
            low = false;
            ++heard.crossings;
        }
    }
    return heard;
}

// A local file dragged onto the control and dropped: whether the drop was taken.
bool DropFile(QWidget* target, const std::filesystem::path& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQString(path))});
    const QPoint where(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() || drop.isAccepted();
}

// The 16-bit mono samples of a WAV file's data chunk, and its rate; none
// when the file is not such a WAV.
std::optional<std::pair<Samples, std::uint32_t>> WavSamples(const Bytes& wav) {
    const auto word = [&wav](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int n = size - 1; n >= 0; --n) value = value << 8 | wav.at(at + n);
        return value;
    };
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::uint32_t rate = 0;
    for (std::size_t at = 12; at + 8 <= wav.size(); at += 8 + word(at + 4, 4) + (word(at + 4, 4) & 1)) {
        const std::uint32_t size = word(at + 4, 4);
        if (at + 8 + size > wav.size()) return std::nullopt;
        if (std::memcmp(wav.data() + at, "fmt ", 4) == 0) {
            if (word(at + 8, 2) != 1 || word(at + 10, 2) != 1 || word(at + 22, 2) != 16) return std::nullopt;
            rate = word(at + 12, 4);
        } else if (std::memcmp(wav.data() + at, "data", 4) == 0) {
            if (rate == 0 || size % 2 != 0) return std::nullopt;
            Samples samples(size / 2);
            for (std::size_t n = 0; n < samples.size(); ++n)
                samples[n] = static_cast<std::int16_t>(word(at + 8 + 2 * n, 2));
            return std::pair{samples, rate};
        }
    }
    return std::nullopt;
}

}  // namespace

Q_DECLARE_METATYPE(testsupport::Bytes)
Q_DECLARE_METATYPE(Samples)

class SoundTest : public QObject, private WindowSession {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelShowsTheSoundInTheFirstCopy();
    void panelShowsNoSound_data();
    void panelShowsNoSound();
    void panelFollowsEachInsertion();
    void insertsAnySoundFile_data();
    void insertsAnySoundFile();
    void vagUnderASoundFileNameTakesTheVagRoad();
    void soundTooLongOpensTheFitView();
    void fitViewChoosesThePart_data();
    void fitViewChoosesThePart();
    void adjustOpensTheFitViewForASoundThatFits_data();
    void adjustOpensTheFitViewForASoundThatFits();
    void undecodableFileEndsInTheErrorBox_data();
    void undecodableFileEndsInTheErrorBox();
    void refusedWithNothingWritten_data();
    void refusedWithNothingWritten();
    void conversionEndsWithNothingWritten_data();
    void conversionEndsWithNothingWritten();
    void wavWithoutItsHeaderIsRefusedAtOnce();
    void implausibleRateIsNotUsed_data();
    void implausibleRateIsNotUsed();
    void stereoIsAsLoudAsItsMono_data();
    void stereoIsAsLoudAsItsMono();
    void mp3KeepsItsLength_data();
    void mp3KeepsItsLength();
    void previewShowsAConvertedSoundNotYetWritten();
    void everyFormatConverts_data();
    void everyFormatConverts();
    void soundStartsWhereTheSourceDoes_data();
    void soundStartsWhereTheSourceDoes();
    void hourLongMp3IsRefusedBeforeDecoding_data();
    void hourLongMp3IsRefusedBeforeDecoding();
    void failedReadMidDecodeIsAReadError();
    void panelShowsTheLoudness_data();
    void panelShowsTheLoudness();
    void writeQuestionDecides_data();
    void writeQuestionDecides();
    void playAndStopThroughTheAudioServer();
    void playIsDisabledWithoutAudioOutput();
    void soundWithoutTheLibrary();
    void savesTheSoundAsWav();

private:
    std::filesystem::path OpeningPath() const { return *folder / "opening_plugin.rco"; }
    void ChooseOpening(const Bytes& opening);
    // Answers the file dialog with sound, and the box that follows, if one does.
    void Insert(const std::filesystem::path& sound, bool boxFollows = false);
    // Answers the file dialog with a sound file to convert, and its question
    // whether to write it with Enter, which writes it.
    void InsertAndWrite(const std::filesystem::path& sound);
    QString Shown(const char* label) const { return Control<QLabel>(QString::fromLatin1(label))->text(); }
    TWaveform* Waveform() const { return Control<TWaveform>(QStringLiteral("waveform")); }
    QToolButton* PlayButton() const { return Control<QToolButton>(QStringLiteral("playButton")); }
    void CheckShows(const Samples& samples, std::uint32_t rate);
};

void SoundTest::initTestCase() { StartApplication(); }

void SoundTest::init() { OpenWindow(); }

void SoundTest::cleanup() { CloseWindow(); }

void SoundTest::ChooseOpening(const Bytes& opening) {
    WriteAll(OpeningPath(), opening);
    answers->ChooseFile(ToQString(OpeningPath()));
    Click(QStringLiteral("openOpeningButton"));
    QCOMPARE(answers->Take().size(), 1);
}

void SoundTest::Insert(const std::filesystem::path& sound, bool boxFollows) {
    answers->ChooseFile(ToQString(sound));
    if (boxFollows) answers->PressOk();
    Click(QStringLiteral("insertButton"));
}

void SoundTest::InsertAndWrite(const std::filesystem::path& sound) {
    answers->ChooseFile(ToQString(sound));
    answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("insertButton"));
}

// The panel shows what the codec gives for the sound in the first copy.
void SoundTest::CheckShows(const Samples& samples, std::uint32_t rate) {
    const Bytes image = CopyOf(samples, rate);
    const auto decoded = vagcodec::DecodeVag(image);
    QVERIFY(decoded);
    QCOMPARE(Waveform()->Text(), QString());
    QCOMPARE(Shown("sampleRateLabel"), QStringLiteral("Sample rate: %1 Hz").arg(rate));
    QCOMPARE(Shown("lengthLabel"), QStringLiteral("Length: %1 s").arg(double(decoded->samples.size()) / rate, 0, 'f', 3));
    const std::size_t used = vagcodec::HeaderSize + vagcodec::ParseVagHeader(image)->dataSize;
    QCOMPARE(Shown("roomLabel"), QStringLiteral("Room: %1 of 100880 bytes (%2 %)")
                                 .arg(used)
                                 .arg(std::lround(used * 100.0 / SoundLength)));
}

void SoundTest::panelShowsTheSoundInTheFirstCopy() {
    auto* panel = Control<QGroupBox>(QStringLiteral("soundPanel"));
    QCOMPARE(panel->title(), QStringLiteral("Sound: "));
    QCOMPARE(panel->parentWidget(), Control<QScrollArea>(QStringLiteral("scrollArea"))->widget());
    QCOMPARE(panel->geometry(), QRect(328, 320, 313, 337));
    QCOMPARE(Waveform()->Text(), QStringLiteral("No sound"));
    QVERIFY(!PlayButton()->isEnabled());

    // A second of tone, then a second of silence, at 22050 Hz. The second copy
    // differs: only the first is shown.
    const Samples samples = Tone(1.0, 22050, 440, 16000, 1.0);
    Bytes opening = OpeningWith(samples, 22050);
    Put(opening, startsound::SecondSoundStart, CopyOf(Tone(0.5, 11025, 440, 100), 11025));
    ChooseOpening(opening);
    CheckShows(samples, 22050);
    QVERIFY(Shown("lengthLabel").startsWith("Length: 2.0"));
    QCOMPARE(PlayButton()->text(), QStringLiteral("Play"));

    // One column a pixel: the tone's half as loud as it is, the silence flat.
    const auto& columns = Waveform()->Columns();
    QCOMPARE(static_cast<int>(columns.size()), Waveform()->width());
    const std::size_t half = columns.size() / 2;
    for (std::size_t x = 2; x < half - 2; ++x) {
        QVERIFY2(columns[x].second > 15000 && columns[x].second <= 16500, qPrintable(QString::number(x)));
        QVERIFY2(columns[x].first < -15000 && columns[x].first >= -16500, qPrintable(QString::number(x)));
    }
    for (std::size_t x = half + 2; x < columns.size(); ++x)
        QVERIFY2(columns[x].first > -200 && columns[x].second < 200, qPrintable(QString::number(x)));
    // Drawn: the picture holds the wave's colour in a column of the tone only.
    const QImage picture = Waveform()->grab().toImage();
    const QColor wave = Waveform()->palette().color(QPalette::Highlight);
    const int aboveTheMiddle = Waveform()->height() * 3 / 8;  // within half of the tone's height
    QCOMPARE(picture.pixelColor(40, aboveTheMiddle), wave);
    QVERIFY(picture.pixelColor(250, aboveTheMiddle) != wave);
}

void SoundTest::panelShowsNoSound_data() {
    QTest::addColumn<Bytes>("opening");
    QTest::addColumn<QString>("why");  // empty: the file is missing
    QTest::newRow("no VAG header") << Pattern(startsound::OpeningFileSize, 32)
                                   << QStringLiteral("No VAG header at byte 35000.");
    Bytes cut = OpeningWith(Tone(0.5, 22050, 440, 8000), 22050);
    cut.resize(SoundStart + vagcodec::HeaderSize - 1);
    QTest::newRow("cut inside the header")
        << cut << QStringLiteral("The file has 35047 bytes: it ends inside the sound's header at byte 35000.");
    QTest::newRow("ends before the sound") << Pattern(SoundStart, 33)
                                           << QStringLiteral("The file has 35000 bytes: it ends before the sound at byte 35000.");
    QTest::newRow("ends well before the sound") << Pattern(32768, 34)
                                                << QStringLiteral("The file has 32768 bytes: it ends before the sound at byte 35000.");
    QTest::newRow("missing file") << Bytes() << QString();
}

void SoundTest::panelShowsNoSound() {
    QFETCH(Bytes, opening);
    QFETCH(QString, why);
    // A sound first, so that each case is seen to replace it.
    ChooseOpening(OpeningWith(Tone(0.5, 22050, 440, 8000), 22050));
    QVERIFY(PlayButton()->text() == "Play" && Waveform()->Text().isEmpty());

    if (why.isEmpty()) {
        std::filesystem::remove(OpeningPath());
        answers->ChooseFile(ToQString(OpeningPath()));
        Click(QStringLiteral("openOpeningButton"));
        answers->Take();
    } else {
        ChooseOpening(opening);
    }
    QCOMPARE(Waveform()->Text(), QStringLiteral("No sound"));
    QVERIFY(Waveform()->Columns().empty());
    if (why.isEmpty())
        QVERIFY2(Waveform()->Detail().startsWith("Cannot open") && Waveform()->Detail().contains("opening_plugin.rco"),
                 qPrintable(Waveform()->Detail()));
    else
        QCOMPARE(Waveform()->Detail(), why);
    QCOMPARE(Shown("sampleRateLabel"), QStringLiteral("Sample rate:"));
    QCOMPARE(Shown("lengthLabel"), QStringLiteral("Length:"));
    QCOMPARE(Shown("roomLabel"), QStringLiteral("Room:"));
    QVERIFY(!PlayButton()->isEnabled());
    QVERIFY(LogLines().isEmpty());
}

// Both roads of "Insert new Audio" update the panel, and a converted sound
// takes the rate of the sound it replaces.
void SoundTest::panelFollowsEachInsertion() {
    ChooseOpening(OpeningWith(Tone(1.5, 22050, 440, 16000), 22050));
    CheckShows(Tone(1.5, 22050, 440, 16000), 22050);

    const Samples vagSound = Tone(0.5, 11025, 300, 12000);
    const auto vagPath = *folder / "new.vag";
    WriteAll(vagPath, vagcodec::EncodeVag(vagSound, 11025, "new"));
    Insert(vagPath);
    const Seen dialog = answers->Take().value(0);
    QCOMPARE(dialog.filters,
             (QStringList{"VAG and sound files (*.vag *.wav *.aif *.aiff *.flac *.ogg *.opus *.mp3 *.m4a *.aac *.caf)",
                          "VAG (*.vag)", "Sound files (*.wav *.aif *.aiff *.flac *.ogg *.opus *.mp3 *.m4a *.aac *.caf)",
                          "All (*)"}));
    QCOMPARE(LogLines().last(), QStringLiteral("All done!"));
    CheckShows(vagSound, 11025);

    const Samples waveSound = Tone(1.0, 11025, 440, 10000);
    const auto wavePath = *folder / "tone.wav";
    WriteAll(wavePath, WavFile(waveSound, 1, 11025));
    InsertAndWrite(wavePath);
    QCOMPARE(answers->Take().size(), 2);
    // Eight lines of the VAG road, and where the VAG file's copy is kept.
    QCOMPARE(LogLines().mid(9), (QStringList{"Converted tone.wav: 1.000 s at 11025 Hz",
                                             "Inserting into opening_plugin.rco...", "Patching the fileheader now...",
                                             "All done!"}));
    CheckShows(waveSound, 11025);
}

void SoundTest::insertsAnySoundFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("content");      // empty: made by ffmpeg
    QTest::addColumn<int>("openingRate");    // 0: the first copy holds no VAG header
    QTest::addColumn<int>("rate");           // of the inserted sound
    QTest::addColumn<int>("amplitude");      // of the tone heard, mixed down
    QTest::addColumn<Samples>("exact");      // when the decoder gives back these samples unchanged

    const Samples tone22050 = Tone(1.0, 22050, 440, 12000);
    QTest::newRow("WAV at the rate of the sound") << "tone.wav" << WavFile(tone22050, 1, 22050) << 22050 << 22050
                                                  << 12000 << tone22050;
    Samples stereo = Interleaved(Tone(1.0, 44100, 440, 12000), 2);
    for (std::size_t n = 1; n < stereo.size(); n += 2) stereo[n] = 0;  // the right channel silent
    QTest::newRow("stereo WAV, resampled") << "tone.WAV" << WavFile(stereo, 2, 44100) << 16000 << 16000 << 6000
                                           << Samples();
    QTest::newRow("WAV, no sound in the file") << "tone.wav" << WavFile(Tone(1.0, 32000, 440, 12000), 1, 32000) << 0
                                               << 44100 << 12000 << Samples();
    for (const char* name : {"tone.flac", "tone.ogg", "tone.mp3"})
        QTest::newRow(name) << name << Bytes() << 22050 << 22050 << 2896 << Samples();
}

void SoundTest::insertsAnySoundFile() {
    QFETCH(QString, name);
    QFETCH(Bytes, content);
    QFETCH(int, openingRate);
    QFETCH(int, rate);
    QFETCH(int, amplitude);
    QFETCH(Samples, exact);
    const auto soundPath = *folder / name.toStdString();
    if (content.empty()) {
#ifdef Q_OS_WIN
        QSKIP("made by ffmpeg, a program of the build machine");
#endif
        MakeWithFfmpeg(soundPath);
    }
    else
        WriteAll(soundPath, content);
    const Bytes userFile = ReadAll(soundPath);
    const Bytes opening = OpeningWith(openingRate ? Tone(0.2, openingRate, 440, 8000) : Samples(), openingRate);
    ChooseOpening(opening);

    int logged = 0;
    if (!openingRate) {
        // A file without VAG headers is no opening_plugin.rco as expected: the
        // question comes after the conversion and the one whether to write
        // it, and No writes nothing.
        answers->ChooseFile(ToQString(soundPath));
        answers->PressKey(Qt::Key_Return);
        answers->PressNo();
        Click(QStringLiteral("insertButton"));
        const Seen question = answers->Take().value(2);
        QCOMPARE(question.icon, QMessageBox::Warning);
        QVERIFY2(question.text.startsWith(ToQString(OpeningPath()) + " is not an opening_plugin.rco as expected: "),
                 qPrintable(question.text));
        QCOMPARE(LogLines().size(), 2);
        QVERIFY(LogLines()[0].startsWith("Converted "));
        QCOMPARE(LogLines()[1], QStringLiteral("Nothing was written."));
        QVERIFY(ReadAll(OpeningPath()) == opening);
        answers->ChooseFile(ToQString(soundPath));
        answers->PressKey(Qt::Key_Return);
        answers->PressYes();
        Click(QStringLiteral("insertButton"));
        QCOMPARE(answers->Take().size(), 3);
        logged = 2;
    } else {
        InsertAndWrite(soundPath);
        QCOMPARE(answers->Take().size(), 2);
    }
    const QStringList lines = LogLines().mid(logged);
    QCOMPARE(lines.size(), 4);
    const QRegularExpression conversion(QStringLiteral("^Converted %1: (\\d+\\.\\d\\d\\d) s at %2 Hz$")
                                            .arg(QRegularExpression::escape(name))
                                            .arg(rate));
    const QRegularExpressionMatch match = conversion.match(lines[0]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[0]));
    const double seconds = match.captured(1).toDouble();
    // An MP3's encoder delay and padding are left out: every format gives its
    // second, but for the first short block of a Vorbis stream (128 samples
    // at 48000 Hz), which FFmpeg's decoder does not give.
    QVERIFY2(seconds >= 0.997 && seconds <= 1.01, qPrintable(lines[0]));
    QCOMPARE(lines.mid(1), (QStringList{"Inserting into opening_plugin.rco...", "Patching the fileheader now...",
                                        "All done!"}));
    QVERIFY2(ReadAll(soundPath) == userFile, "the user's file is only read");

    const Bytes inserted = ReadAll(OpeningPath());
    if (!exact.empty()) {
        QVERIFY(inserted == InsertedOpening(opening, CopyOf(exact, rate)));
        return;
    }
    // Both copies the same sound with their name blocks, all else unchanged.
    const Bytes copy = Slice(inserted, SoundStart, SoundLength);
    QVERIFY(inserted == InsertedOpening(opening, copy));
    QCOMPARE(vagcodec::NameText(*vagcodec::ParseVagHeader(copy)), std::string("ColdBoot.aif"));
    const Heard heard = Listen(inserted);
    QCOMPARE(heard.rate, static_cast<std::uint32_t>(rate));
    QVERIFY2(heard.samples >= std::size_t(rate * 0.997) && heard.samples <= std::size_t(rate * 1.01) + 2 * 28,
             qPrintable(QString::number(heard.samples)));
    QVERIFY2(heard.peak > amplitude * 0.9 && heard.peak < amplitude * 1.1, qPrintable(QString::number(heard.peak)));
    QVERIFY2(heard.crossings >= 436 && heard.crossings <= 444, qPrintable(QString::number(heard.crossings)));
}

// What the file holds decides, not its name: a VAG named .wav is not converted.
void SoundTest::vagUnderASoundFileNameTakesTheVagRoad() {
    const Bytes opening = OpeningWith(Tone(0.2, 22050, 440, 8000), 22050);
    ChooseOpening(opening);
    const auto soundPath = *folder / "tone.wav";
    const Bytes image = vagcodec::EncodeVag(Tone(0.5, 11025, 440, 8000), 11025, "tone");
    WriteAll(soundPath, image);
    Insert(soundPath);
    answers->Take();
    const QString shown = ToQString(soundPath);
    QCOMPARE(LogLines(), (QStringList{"Opening File: " + ToQString(OpeningPath()), "Checking Filesize of " + shown,
                                      shown + " is <= the original", "Padding begins...",
                                      QStringLiteral("Padding done! Added %1 Byte").arg(SoundLength - image.size()),
                                      "The VAG file as it was before the padding is kept as " +
                                          QDir::toNativeSeparators(ToQString(
                                              backups::ListBackups(WindowBackups(), "tone.wav").at(0).path)),
                                      "Inserting into opening_plugin.rco...", "Patching the fileheader now...",
                                      "All done!"}));
    Bytes padded = image;
    padded.resize(SoundLength, 0);
    QVERIFY(ReadAll(OpeningPath()) == InsertedOpening(opening, padded));
    QCOMPARE(Shown("sampleRateLabel"), QStringLiteral("Sample rate: 11025 Hz"));
}

// Longest fits exactly; a sample more is refused, before anything is written.
void SoundTest::soundTooLongOpensTheFitView() {
    const std::size_t longest = vagcodec::MaxSamplesForImageSize(SoundLength);
    const Bytes opening = OpeningWith(Tone(0.2, 44100, 440, 8000), 44100);
    ChooseOpening(opening);
    const auto soundPath = *folder / "long.wav";
    Samples samples = Tone(double(longest + 1) / 44100, 44100, 440, 9000);
    samples.resize(longest + 1, 0);
    WriteAll(soundPath, WavFile(samples, 1, 44100));
    const Folder before = Snapshot(folder->path());

    // A sample longer than fits: the fit view, with the longest part chosen;
    // its Cancel writes nothing.
    std::uint64_t shownLength = 0;
    answers->ChooseFile(ToQString(soundPath));
    answers->Answer([&shownLength](QWidget* window) {
        if (auto* view = qobject_cast<TFitView*>(window)) {
            shownLength = view->findChild<TFitWindow*>(QStringLiteral("fitWindow"))->Length();
            view->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        } else {
            window->close();
        }
    });
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 2);
    QCOMPARE(shownLength, std::uint64_t{longest});
    QVERIFY(Snapshot(folder->path()) == before);
    QCOMPARE(LogLines(), (QStringList{QStringLiteral("Converted long.wav: %1 s at 44100 Hz").arg(SecondsUp(longest + 1, 44100)),
                                      "The conversion of \"" + ToQString(soundPath) +
                                          "\" was cancelled. Nothing was written."}));
    QCOMPARE(SecondsUp(longest + 1, 44100), QStringLiteral("4.001"));

    // The longest that fits goes to the question at once.
    samples.resize(longest);
    WriteAll(soundPath, WavFile(samples, 1, 44100));
    InsertAndWrite(soundPath);
    QCOMPARE(answers->Take().size(), 2);
    QCOMPARE(LogLines().last(), QStringLiteral("All done!"));
    QVERIFY(ReadAll(OpeningPath()) == InsertedOpening(opening, CopyOf(samples, 44100)));
}

void SoundTest::undecodableFileEndsInTheErrorBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("content");
    QTest::addColumn<QString>("firstLine");  // %1: the path
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("decoderSays");   // a second line gives the decoder's words
    const Bytes text{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd', '\n'};
    QTest::newRow("text as MP3") << "text.mp3" << text
                                 << "\"%1\" is not a sound file that Quirnel can read. Nothing was written." << true
                                 << true;
    QTest::newRow("empty Ogg") << "empty.ogg" << Bytes()
                               << "\"%1\" is not a sound file that Quirnel can read: it is empty. Nothing was written."
                               << true << false;
    Bytes cut = WavFile(Tone(1.0, 22050, 440, 8000), 1, 22050);
    cut.resize(30);
    QTest::newRow("WAV cut in its header") << "cut.wav" << cut
                                           << "\"%1\" is damaged: it ends at byte 30, inside its header. Nothing was "
                                              "written."
                                           << true << false;
    QTest::newRow("missing FLAC") << "missing.flac" << Bytes() << "Cannot open \"%1\"" << false << false;
}

void SoundTest::undecodableFileEndsInTheErrorBox() {
    QFETCH(QString, name);
    QFETCH(Bytes, content);
    QFETCH(QString, firstLine);
    QFETCH(bool, exists);
    QFETCH(bool, decoderSays);
    ChooseOpening(OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const auto soundPath = *folder / name.toStdString();
    if (exists) WriteAll(soundPath, content);
    const Folder before = Snapshot(folder->path());

    Insert(soundPath, true);
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QStringList lines = box.text.split(u'\n');
    if (exists)
        QCOMPARE(lines[0], firstLine.arg(ToQString(soundPath)));
    else
        QVERIFY2(lines[0].startsWith(firstLine.arg(ToQString(soundPath))), qPrintable(box.text));
    QCOMPARE(lines.size(), decoderSays ? 2 : 1);
    if (decoderSays) QVERIFY2(lines[1].startsWith("The decoder said: ") && lines[1].size() > 20, qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == before);
    // A refusal ends the log with the line that nothing was written; a file
    // that cannot be opened is an error, said in the box alone.
    QCOMPARE(LogLines(), exists ? QStringList{"Nothing was written."} : QStringList());
    QVERIFY(Waveform()->Text().isEmpty());  // the sound in the file stays shown
    QVERIFY(!QApplication::overrideCursor());  // the wait cursor is gone with the failed conversion
}

// Damaged files, files without sound and files too long for the room, each
// refused in its box with nothing written; a long one after reading only a
// little of it. Those ffmpeg makes are 3 s or 10 minutes long; the opening
// file's sound is at 22050 Hz, where the room holds 8.001 s.
void SoundTest::refusedWithNothingWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("content");         // empty: made by ffmpeg
    QTest::addColumn<QStringList>("ffmpeg");    // its arguments before the output file
    QTest::addColumn<int>("cutToPercent");      // of its bytes, 100: whole
    QTest::addColumn<int>("zeroedInTheMiddle"); // bytes
    QTest::addColumn<QString>("box");           // a pattern; %1: the path
    // Of the file, in all reads asked for (a decoder asks ahead); 0: any.
    QTest::addColumn<int>("readAtMostPercent");

    Bytes shortData = WavFile(Tone(1.0, 22050, 440, 8000), 1, 22050);
    shortData.resize(44 + 1000);
    QTest::newRow("WAV shorter than its header says")
        << "short.wav" << shortData << QStringList() << 100 << 0
        << "%1 is damaged: its header announces 44100 bytes of sound \\(1\\.000 s\\), the file holds 1000 "
           "\\(0\\.023 s\\)\\. Nothing was written\\."
        << 0;
    QTest::newRow("WAV without sound") << "empty.wav" << WavFile({}, 1, 22050) << QStringList() << 100 << 0
                                       << "%1 holds no sound: its data chunk is empty\\. Nothing was written\\." << 0;
    // Longer than the longest sound taken whole, from its header.
    QTest::newRow("WAV of 11 minutes") << "long.wav" << WavFile(Samples(660 * 8000), 1, 8000) << QStringList() << 100
                                       << 0
                                       << "%1 is 660\\.000 s long: the longest sound Quirnel takes is 10 minutes\\. "
                                          "Nothing was written\\."
                                       << 1;
    const QString stopsEarly = "%1 is damaged: its sound stops after [0-2]\\.\\d{3} s of the 3\\.\\d{3} s it states\\. "
                               "Nothing was written\\.";
    QTest::newRow("FLAC cut in half") << "cut.flac" << Bytes() << FfmpegTone(3, 22050) << 50 << 0 << stopsEarly << 0;
    QTest::newRow("MP3 cut in half") << "cut.mp3" << Bytes() << FfmpegTone(3, 22050) << 50 << 0 << stopsEarly << 0;
    QTest::newRow("Ogg cut short")
        << "cut.ogg" << Bytes() << FfmpegTone(3, 22050) << 90 << 0
        << "%1 is damaged: it ends at byte \\d+ before its stream does \\(its last whole page ends at byte \\d+\\)\\. "
           "Nothing was written\\."
        << 0;
    // 0xFFFFFFB000000000 samples at 96 Hz, whose count at the opening's rate passes 64 bits.
    QTest::newRow("Ogg of 2^64 samples")
        << "huge.ogg" << OggPage(0x06, 0xFFFFFFB000000000, 0, VorbisIdentification(96)) << QStringList() << 100 << 0
        << "%1 is damaged: it states a length of more than 24 hours, more than any sound file holds\\. "
           "Nothing was written\\."
        << 0;
    QTest::newRow("Ogg damaged in the middle")
        << "damaged.ogg" << Bytes() << FfmpegTone(3, 22050) << 100 << 500 << stopsEarly << 0;
    const QString tooLong = "%1 is (longer than )?66\\d\\.\\d{3} s( long)?: the longest sound Quirnel takes is 10 minutes\\. "
                            "Nothing was written\\.";
    // Noise, which no encoder makes small: what is read is seen against a big file.
    const QStringList noise = {"-f", "lavfi", "-i", "anoisesrc=duration=660:sample_rate=22050:amplitude=0.1"};
    QTest::newRow("FLAC of 11 minutes") << "long.flac" << Bytes() << noise << 100 << 0 << tooLong << 25;
    QTest::newRow("MP3 of 11 minutes") << "long.mp3" << Bytes() << noise + QStringList{"-b:a", "32k"} << 100 << 0
                                       << tooLong << 25;
    QTest::newRow("Ogg of 11 minutes") << "long.ogg" << Bytes() << noise << 100 << 0 << tooLong << 25;
    // Formats without a header check of the program's own: what FFmpeg makes of them.
    const QString notASound = "%1 is not a sound file that Quirnel can read\\. Nothing was written\\.\\n"
                              "The decoder said: .+";
    // ffmpeg puts an M4A's index (its moov box) at its end.
    QTest::newRow("M4A cut in half") << "cut.m4a" << Bytes() << FfmpegTone(3, 22050) << 50 << 0 << notASound << 0;
    const Bytes text{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd', '\n'};
    for (const char* name : {"text.m4a", "text.opus", "text.caf", "text.aiff"})
        QTest::newRow(name) << name << text << QStringList() << 100 << 0 << notASound << 0;
    // Refused from the length its container states, before decoding; at
    // 8000 Hz, which encodes quickly.
    QTest::newRow("M4A of 11 minutes")
        << "long.m4a" << Bytes()
        << QStringList{"-f", "lavfi", "-i", "anoisesrc=duration=660:sample_rate=8000:amplitude=0.1", "-b:a", "16k"}
        << 100 << 0 << tooLong << 25;
}

void SoundTest::refusedWithNothingWritten() {
    QFETCH(QString, name);
    QFETCH(Bytes, content);
    QFETCH(QStringList, ffmpeg);
    QFETCH(int, cutToPercent);
    QFETCH(int, zeroedInTheMiddle);
    QFETCH(QString, box);
    QFETCH(int, readAtMostPercent);
    const auto soundPath = *folder / name.toStdString();
    if (!ffmpeg.isEmpty()) {
#ifdef Q_OS_WIN
        QSKIP("made by ffmpeg, a program of the build machine");
#endif
        QVERIFY(Ffmpeg(ffmpeg + QStringList{ToQString(soundPath)}));
        content = ReadAll(soundPath);
        content.resize(content.size() * cutToPercent / 100);
        for (std::size_t at = content.size() / 2; at < content.size() / 2 + zeroedInTheMiddle; ++at) content[at] = 0;
    }
    WriteAll(soundPath, content);
    ChooseOpening(OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const Folder before = Snapshot(folder->path());

    QElapsedTimer timer;
    timer.start();
    std::uint64_t read = 0;
    {
        const ReadCounter counter(soundPath);
        Insert(soundPath, true);
        read = counter.Bytes();
    }
    const Seen shown = answers->Take().value(1);
    QCOMPARE(shown.kind, QStringLiteral("box"));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    const QRegularExpression expected(
        "^" + box.arg(QRegularExpression::escape("\"" + ToQString(soundPath) + "\"")) + "$");
    QVERIFY2(expected.match(shown.text).hasMatch(), qPrintable(shown.text));
    QVERIFY(Snapshot(folder->path()) == before);
    QCOMPARE(LogLines(), QStringList{"Nothing was written."});
    if (readAtMostPercent > 0)
        QVERIFY2(read <= content.size() * readAtMostPercent / 100 + 64,
                 qPrintable(QStringLiteral("%1 of %2 bytes read").arg(read).arg(content.size())));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

// A decoder whose file is read slowly runs long enough for the progress
// to show, without the wait cursor over its Cancel button. From its start the
// window takes no input: what is typed, clicked or dropped on it meanwhile
// reaches nothing, also in the half second before the progress shows. Cancel
// or Escape in the progress dialog ends the conversion with nothing written,
// said in the log without a box. The window's close asks: Yes cancels and
// closes the window once the conversion has ended; No keeps converting.
void SoundTest::conversionEndsWithNothingWritten_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("the window closed, Yes") << QStringLiteral("close, Yes");
    QTest::newRow("the window closed, No, then Cancel") << QStringLiteral("close, No");
    QTest::newRow("the window closed before the progress shows, Yes") << QStringLiteral("early close, Yes");
}

void SoundTest::conversionEndsWithNothingWritten() {
    QFETCH(QString, how);
#ifdef Q_OS_WIN
    QSKIP("made by ffmpeg, a program of the build machine");
#endif
    // 3 s of 48 kHz stereo: about ten reads of the decoder's, each slowed down.
    const auto soundPath = *folder / "long.flac";
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=r=48000:a=0.5", "-ac", "2", "-t", "3", ToQString(soundPath)}));
    ChooseOpening(OpeningWith(Tone(2.0, 22050, 440, 8000), 22050));
    // Another opening file and a VAG, for drops while the conversion runs.
    const auto otherOpening = *folder / "other" / "opening_plugin.rco";
    std::filesystem::create_directories(otherOpening.parent_path());
    WriteAll(otherOpening, OpeningWith(Tone(0.5, 11025, 220, 8000), 11025));
    const auto vagPath = *folder / "short.vag";
    WriteAll(vagPath, CopyOf(Tone(0.5, 22050, 440, 8000), 22050));
    const Folder before = Snapshot(folder->path());
    const QString openingShown = Control<QLineEdit>(QStringLiteral("openingPathField"))->text();
    const SlowReads slow(soundPath, 300);
    QLineEdit* edit = CaptionEdit(1);
    const QString text = edit->text();
    // Keys as a user types them ahead: into an edit, and Enter for a box; a
    // click on the sound box's "..." (its dialog would be unexpected); files
    // dropped on the sound box and the Sound panel.
    QStringList taken;
    const auto typeAhead = [this, edit, &taken, &otherOpening, &vagPath] {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QCoreApplication::postEvent(edit, new QKeyEvent(type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
            QCoreApplication::postEvent(mainWindow, new QKeyEvent(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        }
        QTest::mouseClick(Control(QStringLiteral("openOpeningButton")), Qt::LeftButton);
        if (DropFile(Control(QStringLiteral("startupSoundBox")), otherOpening)) taken << QStringLiteral("opening file");
        if (DropFile(Control(QStringLiteral("soundPanel")), vagPath)) taken << QStringLiteral("VAG");
    };

    answers->ChooseFile(ToQString(soundPath));
    bool waitCursorOverProgress = true;
    bool convertingAfterNo = false;
    if (how.endsWith("close, Yes")) answers->PressYes();
    if (how == "close, No") answers->PressNo();
    // The close before the progress shows brings it up, with the question over it.
    if (how == "early close, Yes") QTimer::singleShot(150, mainWindow, [this] { mainWindow->close(); });
    else answers->AnswerProgress([&](QProgressDialog* progress) {
        waitCursorOverProgress = QApplication::overrideCursor() != nullptr;
        typeAhead();
        QTest::qWait(50);
        if (how.startsWith("close")) {
            // Closed from the event loop, where the question it asks is answered.
            QTimer::singleShot(0, mainWindow, [this] { mainWindow->close(); });
            if (how == "close, No")
                QTimer::singleShot(300, progress, [&, progress] {
                    convertingAfterNo = progress->isVisible() && mainWindow->isVisible();
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                });
        } else if (how == "Escape") {
            QTest::keyClick(progress, Qt::Key_Escape);
        } else {
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    QTimer::singleShot(100, mainWindow, typeAhead);
    QElapsedTimer timer;
    timer.start();
    Click(QStringLiteral("insertButton"));
    const QList<Seen> seen = answers->Take();
    const bool early = how.startsWith("early");
    QCOMPARE(seen.size(), how.startsWith("close") ? 3 : 2);
    if (!early) {
        QCOMPARE(seen[1].kind, QStringLiteral("progress"));
        QCOMPARE(seen[1].text, QStringLiteral("Converting long.flac..."));
    }
    if (how.contains("close"))
        QCOMPARE(seen.back().text, QStringLiteral("long.flac is being converted. Cancel the conversion and close the window?"));
    if (how == "close, No") QVERIFY(convertingAfterNo);
    if (!early) QVERIFY(!waitCursorOverProgress);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(taken, QStringList());
    QVERIFY(Snapshot(folder->path()) == before);
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), openingShown);
    QCOMPARE(LogLines(), QStringList{"The conversion of \"" + ToQString(soundPath) + "\" was cancelled. Nothing was written."});
    QCOMPARE(edit->text(), text);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // The window closes once the conversion has ended, and only after a Yes;
    // afterwards it takes input again.
    QTest::qWait(50);
    QCOMPARE(mainWindow->isVisible(), !how.endsWith("close, Yes"));
    QVERIFY(mainWindow->isEnabled());
}

// A recording whose header was never written ("RIFF", size 0xFFFFFFFF,
// "WAVE", then 256 MiB of zeros): refused as damaged after a few reads of
// its header, with nothing written.
void SoundTest::wavWithoutItsHeaderIsRefusedAtOnce() {
    const Bytes opening = OpeningWith(Tone(0.2, 22050, 440, 8000), 22050);
    ChooseOpening(opening);
    const auto soundPath = *folder / "recording.wav";
    const Bytes start{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E'};
    WriteAll(soundPath, start);
    constexpr std::uintmax_t Size = 256u << 20;
    std::filesystem::resize_file(soundPath, Size);  // zeros, sparse where the file system can
    const auto listing = [this] {
        std::map<std::string, std::uintmax_t> sizes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder->path()))
            if (entry.is_regular_file()) sizes[entry.path().string()] = entry.file_size();
        return sizes;
    };
    const auto before = listing();

    std::uint64_t read = 0;
    {
        const ReadCounter counter(soundPath);
        Insert(soundPath, true);
        read = counter.Bytes();
    }
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, "\"" + ToQString(soundPath) +
                           "\" is damaged: its header runs into zero bytes at byte 12. Nothing was written.");
    QVERIFY2(read <= 64, qPrintable(QString::number(read)));
    QVERIFY(listing() == before);
    QVERIFY(ReadAll(OpeningPath()) == opening);
    Bytes soundStart(start.size());
    fileio::File sound = fileio::File::Open(soundPath, fileio::OpenMode::Read);
    sound.Read(soundStart.data(), soundStart.size());
    sound.Close();
    QVERIFY(soundStart == start);
    QCOMPARE(LogLines(), QStringList{"Nothing was written."});
}

// The sample rate in the opening file's VAG header is used only from 1000 to
// 96000 Hz. Outside, the panel says it is not plausible and shows no length,
// Play stays off, and a conversion to it is refused, with nothing written.
// 0 keeps its meaning: no length, and a conversion at 44100 Hz.
void SoundTest::implausibleRateIsNotUsed_data() {
    QTest::addColumn<quint32>("rate");
    QTest::newRow("0") << 0u;
    QTest::newRow("1 Hz") << 1u;
    QTest::newRow("999 Hz") << 999u;
    QTest::newRow("1000 Hz") << 1000u;
    QTest::newRow("96000 Hz") << 96000u;
    QTest::newRow("96001 Hz") << 96001u;
    QTest::newRow("2^31 Hz") << 0x80000000u;
    QTest::newRow("2^32 - 1 Hz") << 0xFFFFFFFFu;
}

void SoundTest::implausibleRateIsNotUsed() {
    QFETCH(quint32, rate);
    const bool plausible = rate >= 1000 && rate <= 96000;
    const Samples samples = Tone(0.2, 22050, 440, 8000);
    const Bytes opening = OpeningWith(samples, rate);
    ChooseOpening(opening);
    QCOMPARE(Waveform()->Text(), QString());  // the waveform needs no rate
    const auto decoded = vagcodec::DecodeVag(CopyOf(samples, rate));
    QVERIFY(decoded);
    if (plausible) {
        QCOMPARE(Shown("sampleRateLabel"), QStringLiteral("Sample rate: %1 Hz").arg(rate));
        QCOMPARE(Shown("lengthLabel"), QStringLiteral("Length: %1 s").arg(double(decoded->samples.size()) / rate, 0, 'f', 3));
    } else {
        QCOMPARE(Shown("sampleRateLabel"), rate == 0 ? QStringLiteral("Sample rate: 0 Hz")
                                                 : QStringLiteral("Sample rate: %1 Hz, not plausible").arg(rate));
        QCOMPARE(Shown("lengthLabel"), QStringLiteral("Length: unknown"));
        QVERIFY(!PlayButton()->isEnabled());
        if (HasTestAudioServer())
            QCOMPARE(PlayButton()->toolTip(),
                     rate == 0 ? QStringLiteral("The sound gives no sample rate to play it at.")
                               : QStringLiteral("The sound's sample rate of %1 Hz is not plausible (1000 to 96000 Hz): "
                                                "it is not played.")
                                     .arg(rate));
    }

    const auto soundPath = *folder / "tone.wav";
    WriteAll(soundPath, WavFile(Tone(0.5, 22050, 440, 8000), 1, 22050));
    const Folder before = Snapshot(folder->path());
    if (plausible || rate == 0) {
        answers->ChooseFile(ToQString(soundPath));
        answers->PressKey(Qt::Key_Escape);
        Click(QStringLiteral("insertButton"));
        QCOMPARE(answers->Take().value(1).text, QStringLiteral("Write this sound into opening_plugin.rco?"));
        const QString converted = LogLines().value(0);
        QVERIFY2(converted.startsWith("Converted tone.wav: 0.") &&
                     converted.endsWith(QStringLiteral(" s at %1 Hz").arg(rate == 0 ? 44100 : rate)),
                 qPrintable(converted));
        QCOMPARE(LogLines().value(1), QStringLiteral("Nothing was written."));
    } else {
        Insert(soundPath, true);
        const Seen box = answers->Take().value(1);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QStringLiteral("Cannot convert \"%1\": the sound in \"%2\" gives a sample rate of %3 Hz, "
                                          "which is not plausible (1000 to 96000 Hz). Nothing was written.")
                               .arg(ToQString(soundPath), ToQString(OpeningPath()))
                               .arg(rate));
        QCOMPARE(LogLines(), QStringList{"Nothing was written."});
    }
    QVERIFY(Snapshot(folder->path()) == before);
}

// A stereo file whose two channels hold the same signal converts at the level
// of its mono version.
void SoundTest::stereoIsAsLoudAsItsMono_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("openingRate");
    QTest::newRow("WAV") << "wav" << 22050;
    QTest::newRow("WAV, resampled") << "wav" << 16000;
    QTest::newRow("FLAC") << "flac" << 22050;
}

void SoundTest::stereoIsAsLoudAsItsMono() {
    QFETCH(QString, extension);
    QFETCH(int, openingRate);
    const Samples mono = Tone(1.0, 22050, 440, 12000);
    const auto monoPath = *folder / ("mono." + extension.toStdString());
    const auto stereoPath = *folder / ("stereo." + extension.toStdString());
    WriteAll(*folder / "mono.wav", WavFile(mono, 1, 22050));
    WriteAll(*folder / "stereo.wav", WavFile(Interleaved(mono, 2), 2, 22050));
    if (extension != "wav") {
#ifdef Q_OS_WIN
        QSKIP("made by ffmpeg, a program of the build machine");
#endif
        QVERIFY(Ffmpeg({"-i", ToQString(*folder / "mono.wav"), ToQString(monoPath)}));
        QVERIFY(Ffmpeg({"-i", ToQString(*folder / "stereo.wav"), ToQString(stereoPath)}));
    }
    ChooseOpening(OpeningWith(Tone(0.2, openingRate, 440, 8000), openingRate));
    InsertAndWrite(monoPath);
    QCOMPARE(answers->Take().size(), 2);
    const int monoPeak = Listen(ReadAll(OpeningPath())).peak;
    InsertAndWrite(stereoPath);
    QCOMPARE(answers->Take().size(), 2);
    const int stereoPeak = Listen(ReadAll(OpeningPath())).peak;
    QVERIFY2(monoPeak > 11000, qPrintable(QString::number(monoPeak)));
    QVERIFY2(std::abs(stereoPeak - monoPeak) <= monoPeak / 100,
             qPrintable(QStringLiteral("stereo %1, mono %2").arg(stereoPeak).arg(monoPeak)));
}

// An MP3 of 2 s converts to 2 s: its encoder delay and padding are left
// out, and the sound starts where the source did. One of 4 s fills the room
// at 44100 Hz: the length its frames add up to, delay and padding counted,
// would not fit.
void SoundTest::mp3KeepsItsLength_data() {
    QTest::addColumn<int>("sourceRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("openingRate");
    QTest::addColumn<int>("seconds");
    QTest::newRow("44100 Hz stereo") << 44100 << 2 << 44100 << 2;
    QTest::newRow("44100 Hz mono, at 22050 Hz") << 44100 << 1 << 22050 << 2;
    QTest::newRow("22050 Hz mono (MPEG-2)") << 22050 << 1 << 22050 << 2;
    QTest::newRow("48000 Hz stereo, at 44100 Hz") << 48000 << 2 << 44100 << 2;
    QTest::newRow("48000 Hz stereo, 4 s at 44100 Hz") << 48000 << 2 << 44100 << 4;
}

void SoundTest::mp3KeepsItsLength() {
    QFETCH(int, sourceRate);
    QFETCH(int, channels);
    QFETCH(int, openingRate);
    QFETCH(int, seconds);
#ifdef Q_OS_WIN
    QSKIP("made by ffmpeg, a program of the build machine");
#endif
    const auto soundPath = *folder / "tone.mp3";
    QVERIFY(Ffmpeg(FfmpegTone(seconds, sourceRate) + QStringList{"-ac", QString::number(channels), ToQString(soundPath)}));
    ChooseOpening(OpeningWith(Tone(0.2, openingRate, 440, 8000), openingRate));
    InsertAndWrite(soundPath);
    QCOMPARE(answers->Take().size(), 2);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Converted tone.mp3: (\\d+\\.\\d{3}) s at %1 Hz$").arg(openingRate))
            .match(LogLines().value(0));
    QVERIFY2(match.hasMatch(), qPrintable(LogLines().value(0)));
    QVERIFY2(std::abs(match.captured(1).toDouble() - seconds) <= 0.010, qPrintable(LogLines().value(0)));

    // Where the tone is heard, after the VAG's leading silent block.
    const Bytes inserted = ReadAll(OpeningPath());
    const auto sound = vagcodec::DecodeVag(std::span(inserted).subspan(SoundStart, SoundLength));
    QVERIFY(sound);
    const Heard heard = Listen(inserted);
    std::size_t first = 0, last = 0;
    for (std::size_t n = vagcodec::SamplesPerBlock; n < sound->samples.size(); ++n)
        if (std::abs(int{sound->samples[n]}) > heard.peak / 4) {
            if (first == 0) first = n - vagcodec::SamplesPerBlock;
            last = n - vagcodec::SamplesPerBlock;
        }
    QVERIFY2(first <= std::size_t(openingRate) * 5 / 1000, qPrintable(QString::number(first)));
    QVERIFY2(last >= std::size_t(openingRate) * (seconds * 1000 - 10) / 1000 &&
                 last <= std::size_t(openingRate) * (seconds * 1000 + 10) / 1000,
             qPrintable(QString::number(last)));
}

// A converted sound shown before it is written: the panel says so, shows it
// as it will be, and goes back to the file's sound, which is unchanged.
void SoundTest::previewShowsAConvertedSoundNotYetWritten() {
    const Samples inFile = Tone(1.5, 22050, 440, 16000);
    const Bytes opening = OpeningWith(inFile, 22050);
    ChooseOpening(opening);
    const auto soundPath = *folder / "tone.wav";
    WriteAll(soundPath, WavFile(Tone(1.0, 22050, 300, 10000), 1, 22050));

    const ConvertedSound converted = ConvertSoundFile(OpeningPath(), soundPath, mainWindow);
    QCOMPARE(converted.sampleRate, 22050u);
    QVERIFY(converted.samples == Tone(1.0, 22050, 300, 10000));
    QVERIFY(converted.image == CopyOf(converted.samples, 22050));
    QCOMPARE(converted.description, std::string("Converted tone.wav: 1.000 s at 22050 Hz"));

    auto* panel = Control<TSoundPanel>(QStringLiteral("soundPanel"));
    panel->ShowPreview(converted.image);
    QCOMPARE(panel->title(), QStringLiteral("Sound: not yet written"));
    QVERIFY(panel->ShowsPreview());
    CheckShows(converted.samples, 22050);
    // The preview's own loudness: a quieter tone than the file's.
    const QString previewLoudness = Shown("loudnessLabel");
    QVERIFY2(previewLoudness.startsWith("Loudness: -") && previewLoudness.endsWith(" dBTP"), qPrintable(previewLoudness));
    if (HasTestAudioServer()) {
        QVERIFY2(PlayButton()->isEnabled(), qPrintable(PlayButton()->toolTip()));
        QVERIFY(!Control(QStringLiteral("noOutputLabel"))->isVisible());
    }
    QVERIFY(ReadAll(OpeningPath()) == opening);

    panel->ShowSoundOf(OpeningPath());
    QCOMPARE(panel->title(), QStringLiteral("Sound: "));
    QVERIFY(!panel->ShowsPreview());
    CheckShows(inFile, 22050);
    QVERIFY2(Shown("loudnessLabel").startsWith("Loudness: -") && Shown("loudnessLabel") != previewLoudness,
             qPrintable(Shown("loudnessLabel")));
    QVERIFY(answers->Take().isEmpty());
}

// A converted sound is shown, and can be played, while the question whether
// to write it is up; Yes, the answer of Enter, writes it, No and Escape leave
// both files as they were and end the log with the line that says so. In
// every case the panel then shows the file's sound again.
void SoundTest::writeQuestionDecides_data() {
    QTest::addColumn<QString>("answer");  // a key or a button
    QTest::addColumn<bool>("written");
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Yes") << "Yes" << true;
    QTest::newRow("No") << "No" << false;
    QTest::newRow("Escape") << "Escape" << false;
}

void SoundTest::writeQuestionDecides() {
    QFETCH(QString, answer);
    QFETCH(bool, written);
    const Samples inFile = Tone(1.5, 22050, 440, 16000);
    const Bytes opening = OpeningWith(inFile, 22050);
    ChooseOpening(opening);
    const auto soundPath = *folder / "tone.wav";
    const Samples converted = Tone(1.0, 22050, 300, 10000);
    WriteAll(soundPath, WavFile(converted, 1, 22050));
    const Folder before = Snapshot(folder->path());
    auto* panel = Control<TSoundPanel>(QStringLiteral("soundPanel"));
    const bool canPlay = HasTestAudioServer();

    answers->ChooseFile(ToQString(soundPath));
    bool looked = false;
    answers->Answer([&](QWidget* box) {
        // Meanwhile: the converted sound in the panel, not yet written.
        QCOMPARE(panel->title(), QStringLiteral("Sound: not yet written"));
        QVERIFY(panel->ShowsPreview());
        CheckShows(converted, 22050);
        QCOMPARE(LogLines(), QStringList{"Converted tone.wav: 1.000 s at 22050 Hz"});
        QVERIFY(ReadAll(OpeningPath()) == opening);
        // The box's own Play button plays it, as the panel's does. It is a
        // tab stop of the box, and its mnemonic is its own there.
        auto* play = box->findChild<QToolButton*>(QStringLiteral("previewPlayButton"));
        QVERIFY(play && play->isVisible());
        QCOMPARE(play->text(), QStringLiteral("&Play"));
        QCOMPARE(play->isEnabled(), PlayButton()->isEnabled());
        QCOMPARE(play->toolTip(), PlayButton()->toolTip());
        const auto mnemonicsOthers = [box, play] {
            QList<QKeySequence> others;
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                if (button != play && button->isVisible()) others << QKeySequence::mnemonic(button->text());
            return others;
        };
        QVERIFY(!QKeySequence::mnemonic(play->text()).isEmpty());
        QVERIFY(!mnemonicsOthers().contains(QKeySequence::mnemonic(play->text())));
        // Keys go to the active window, as a user's do.
        QTRY_VERIFY(QApplication::activeWindow() == box);
        if (play->isEnabled()) {
            QWidget* first = box->focusWidget();
            bool reached = false;
            for (int tab = 0; tab < 4 && !reached; ++tab) {
                QTest::keyClick(box, Qt::Key_Tab);
                reached = box->focusWidget() == play;
            }
            QVERIFY2(reached, "Tab does not reach the box's Play button");
            // Back where the box started, so that Enter still answers Yes.
            QVERIFY(first && first != play);
            first->setFocus(Qt::OtherFocusReason);
        }
        if (canPlay) {
            QVERIFY2(play->isEnabled(), qPrintable(play->toolTip()));
            // Where a keyboard sends it: to the focus, on the box's Yes.
            QTest::keyClick(box->focusWidget(), Qt::Key_P, Qt::AltModifier);
            QTRY_VERIFY(panel->Playing());  // a mnemonic clicks as animateClick does, a moment later
            QCOMPARE(play->text(), QStringLiteral("&Stop"));
            QVERIFY(!mnemonicsOthers().contains(QKeySequence::mnemonic(play->text())));
            QVERIFY(box->isVisible());
        }
        looked = true;
        auto* messageBox = qobject_cast<QMessageBox*>(box);
        QVERIFY(messageBox);
        if (answer == "Enter") QTest::keyClick(box, Qt::Key_Return);
        if (answer == "Escape") QTest::keyClick(box, Qt::Key_Escape);
        if (answer == "Yes") messageBox->button(QMessageBox::Yes)->click();
        if (answer == "No") messageBox->button(QMessageBox::No)->click();
    });
    Click(QStringLiteral("insertButton"));
    const QList<Seen> seen = answers->Take();
    QVERIFY(looked);
    QCOMPARE(seen.size(), 2);
    const Seen& question = seen[1];
    QCOMPARE(question.kind, QStringLiteral("box"));
    QCOMPARE(question.text, QStringLiteral("Write this sound into opening_plugin.rco?"));
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons, 3);  // Yes, No and Adjust...
    QCOMPARE(question.defaultButton, QStringLiteral("Yes"));

    // Afterwards the file's sound, whichever it is now, and no playing.
    QCOMPARE(panel->title(), QStringLiteral("Sound: "));
    QVERIFY(!panel->ShowsPreview());
    QVERIFY(!panel->Playing());
    if (written) {
        QVERIFY(ReadAll(OpeningPath()) == InsertedOpening(opening, CopyOf(converted, 22050)));
        QVERIFY(ReadAll(soundPath) == WavFile(converted, 1, 22050));
        QCOMPARE(LogLines(), (QStringList{"Converted tone.wav: 1.000 s at 22050 Hz",
                                          "Inserting into opening_plugin.rco...", "Patching the fileheader now...",
                                          "All done!"}));
        CheckShows(converted, 22050);
    } else {
        QVERIFY(Snapshot(folder->path()) == before);
        QCOMPARE(LogLines(), (QStringList{"Converted tone.wav: 1.000 s at 22050 Hz", "Nothing was written."}));
        CheckShows(inFile, 22050);
    }
}

void SoundTest::playAndStopThroughTheAudioServer() {
    if (!HasTestAudioServer()) QSKIP("needs the tests' audio server: run through CTest");
    ChooseOpening(OpeningWith(Tone(1.0, 22050, 440, 16000), 22050));
    QToolButton* play = PlayButton();
    QVERIFY2(play->isEnabled(), qPrintable(play->toolTip()));
    QCOMPARE(play->text(), QStringLiteral("Play"));
    QCOMPARE(play->toolTip(), QString());
    QCOMPARE(PactlShort("sink-inputs"), QStringList());

    // A second click stops it.
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(play->text(), QStringLiteral("Stop"));
    QTRY_COMPARE(PactlShort("sink-inputs").size(), 1);
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(play->text(), QStringLiteral("Play"));
    QTRY_COMPARE(PactlShort("sink-inputs"), QStringList());

    // Played to its end, it stops by itself; the null sink's monitor heard it.
    QProcess recorder;
    recorder.start(QStringLiteral("parec"), {"--device=quirnel_null.monitor", "--raw", "--format=s16le",
                                              "--channels=1", "--rate=22050", "--latency-msec=20"});
    QVERIFY(recorder.waitForStarted());
    QTRY_COMPARE(PactlShort("source-outputs").size(), 1);
    QTest::mouseClick(play, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Play"), 10000);
    QTRY_COMPARE(PactlShort("sink-inputs"), QStringList());
    QTest::qWait(200);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished());
    const QByteArray recorded = recorder.readAllStandardOutput();
    QVERIFY2(recorded.size() >= 22050 * 2, qPrintable(QString::number(recorded.size())));
    int peak = 0, loud = 0;
    for (qsizetype at = 0; at + 1 < recorded.size(); at += 2) {
        const int sample = std::abs(int{static_cast<std::int16_t>(
            static_cast<unsigned char>(recorded[at]) | static_cast<unsigned char>(recorded[at + 1]) << 8)});
        peak = std::max(peak, sample);
        if (sample > 8000) ++loud;
    }
    QVERIFY2(peak > 14000 && peak < 17500, qPrintable(QString::number(peak)));
    // A 1 s sine is above half its peak for a third of its samples.
    QVERIFY2(loud > 22050 / 4, qPrintable(QString::number(loud)));
}

void SoundTest::playIsDisabledWithoutAudioOutput() {
    if (qgetenv("QUIRNEL_TEST_AUDIO") != "none") QSKIP("run by CTest with no audio server");
    ChooseOpening(OpeningWith(Tone(1.0, 22050, 440, 16000), 22050));
    QCOMPARE(Shown("sampleRateLabel"), QStringLiteral("Sample rate: 22050 Hz"));
    QVERIFY(!PlayButton()->isEnabled());
    QCOMPARE(PlayButton()->text(), QStringLiteral("Play"));
    QCOMPARE(PlayButton()->toolTip(),
             QStringLiteral("No audio output: this computer offers no device to play the sound on."));
    // Said in the panel too, beside Play.
    QVERIFY(Control<QLabel>(QStringLiteral("noOutputLabel"))->isVisible());
    QCOMPARE(Shown("noOutputLabel"), QStringLiteral("No audio output"));
}

// The audio system's library is missing: the panel still shows the sound, Play
// says why it cannot play, and a sound file ends in the error box unwritten.
void SoundTest::soundWithoutTheLibrary() {
    if (qgetenv("QUIRNEL_TEST_AUDIO") != "no-library") QSKIP("run by CTest alone: the library is loaded once");
    SetSoundLibraryFolder(ToQString(folder->path()));  // holds no library
    ChooseOpening(OpeningWith(Tone(1.0, 22050, 440, 16000), 22050));
    QCOMPARE(Waveform()->Text(), QString());
    QVERIFY(!Waveform()->Columns().empty());
    QCOMPARE(Shown("sampleRateLabel"), QStringLiteral("Sample rate: 22050 Hz"));
    QVERIFY(!PlayButton()->isEnabled());
    QVERIFY2(PlayButton()->toolTip().startsWith(
                 QStringLiteral("Sound cannot be played: Qt Multimedia could not be loaded (")),
             qPrintable(PlayButton()->toolTip()));

    const auto soundPath = *folder / "tone.wav";
    WriteAll(soundPath, WavFile(Tone(0.2, 22050, 440, 8000), 1, 22050));
    const Folder before = Snapshot(folder->path());
    Insert(soundPath, true);
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith("Cannot convert \"" + ToQString(soundPath) + "\": FFmpeg's decoder could not be loaded ("),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(" Nothing was written."), qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == before);
    QCOMPARE(LogLines(), QStringList{"Nothing was written."});
}

namespace {

// quirnel-cli's insert with --yes, as a script runs it: its exit status.
int CliInsert(const std::filesystem::path& opening, const std::filesystem::path& sound) {
    QProcess cli;
    cli.start(QStringLiteral(QUIRNEL_TEST_CLI), {"insert", ToQString(opening), ToQString(sound), "--yes"});
    if (!cli.waitForFinished(60000)) return -1;
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

// The sound of the first copy as the ffmpeg program decodes the VAG, less
// the VAG's leading silent block.
Samples DecodedByFfmpeg(const Bytes& opening, const std::filesystem::path& folder) {
    const auto vag = folder / "first-copy.vag";
    WriteAll(vag, Slice(opening, SoundStart, SoundLength));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-i", ToQString(vag), "-f", "s16le", "-"});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    Samples samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    if (samples.size() < vagcodec::SamplesPerBlock) return {};
    return Samples(samples.begin() + vagcodec::SamplesPerBlock, samples.end());
}

// Integrated loudness and true peak as the ffmpeg program's ebur128 filter
// measures a 16-bit mono WAV of the samples.
std::pair<double, double> LoudnessByFfmpeg(const Samples& samples, int rate, const std::filesystem::path& folder) {
    const auto wav = folder / "measured.wav";
    WriteAll(wav, WavFile(samples, 1, rate));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostats", "-i", ToQString(wav), "-af", "ebur128=peak=true", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(30000)) return {0, 0};
    const QString said = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    const auto last = [&said](const QString& pattern) {
        QRegularExpressionMatchIterator matches = QRegularExpression(pattern).globalMatch(said);
        double value = 0;
        while (matches.hasNext()) value = matches.next().captured(1).toDouble();
        return value;
    };
    return {last(QStringLiteral("I:\\s+(-?[\\d.]+) LUFS")), last(QStringLiteral("Peak:\\s+(-?[\\d.]+) dBFS"))};
}

}  // namespace

// The folder of tools/make-test-sounds.sh's files: QUIRNEL_TEST_SOUNDS where
// they were made beforehand (the Windows tests), else made here once, on a
// system that has the ffmpeg program; empty when there are none.
std::filesystem::path TestSounds() {
    static const std::filesystem::path folder = [] {
        if (const QString given = qEnvironmentVariable("QUIRNEL_TEST_SOUNDS"); !given.isEmpty())
            return std::filesystem::path(given.toStdU16String());
#ifdef Q_OS_WIN
        return std::filesystem::path();
#else
        static TempDir made;
        const bool ok = QProcess::execute(QStringLiteral(QUIRNEL_TEST_MAKE_SOUNDS), {ToQString(made.path())}) == 0;
        return ok ? made.path() : std::filesystem::path();
#endif
    }();
    return folder;
}

// Every format the program converts, each made by ffmpeg from one sound (a
// second of a 440 Hz tone at 48000 Hz, in stereo; tools/make-test-sounds.sh),
// converts through the window's insertion, and quirnel-cli writes the same
// bytes from it.
void SoundTest::everyFormatConverts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("longest");  // seconds
    QTest::newRow("WAV, PCM") << "pcm.wav" << 1.0;
    QTest::newRow("WAV, float") << "float.wav" << 1.0;
    QTest::newRow("WAV, A-law") << "alaw.wav" << 1.0;
    QTest::newRow("WAV, mu-law") << "mulaw.wav" << 1.0;
    // Its last block filled up with silence, which the decoder gives.
    QTest::newRow("WAV, IMA ADPCM") << "ima-adpcm.wav" << 1.03;
    QTest::newRow("AIFF") << "tone.aiff" << 1.0;
    QTest::newRow("FLAC") << "tone.flac" << 1.0;
    QTest::newRow("Ogg Vorbis") << "tone.ogg" << 1.0;
    QTest::newRow("Opus") << "tone.opus" << 1.0;
    QTest::newRow("MP3") << "tone.mp3" << 1.0;
    QTest::newRow("AAC in M4A") << "tone.m4a" << 1.01;
    // A raw AAC stream states no encoder delay: taken as decoded.
    QTest::newRow("AAC, raw") << "tone.aac" << 1.05;
    QTest::newRow("ALAC in CAF") << "alac.caf" << 1.0;
}

void SoundTest::everyFormatConverts() {
    QFETCH(QString, name);
    QFETCH(double, longest);
    if (TestSounds().empty()) QSKIP("no sound files: QUIRNEL_TEST_SOUNDS names none, and ffmpeg made none");
    const auto soundPath = *folder / name.toStdString();
    std::filesystem::copy_file(TestSounds() / name.toStdString(), soundPath);
    const Bytes opening = OpeningWith(Tone(0.2, 22050, 440, 8000), 22050);
    ChooseOpening(opening);
    InsertAndWrite(soundPath);
    QCOMPARE(answers->Take().size(), 2);
    QCOMPARE(LogLines().last(), QStringLiteral("All done!"));
    const Bytes inserted = ReadAll(OpeningPath());
    const Heard heard = Listen(inserted);
    QCOMPARE(heard.rate, 22050u);
    // The VAG's leading block, and up to 28 samples of its last.
    QVERIFY2(heard.samples >= 22050 * 0.997 && heard.samples <= 22050 * longest + 2 * 28,
             qPrintable(QString::number(heard.samples)));
    QVERIFY2(heard.peak > 2896 * 0.9 && heard.peak < 2896 * 1.1, qPrintable(QString::number(heard.peak)));
    QVERIFY2(heard.crossings >= 436 && heard.crossings <= 444, qPrintable(QString::number(heard.crossings)));

    const auto cliOpening = *folder / "cli" / "opening_plugin.rco";
    std::filesystem::create_directories(cliOpening.parent_path());
    WriteAll(cliOpening, opening);
    QCOMPARE(CliInsert(cliOpening, soundPath), 0);
    QVERIFY2(ReadAll(cliOpening) == inserted, "quirnel-cli and the window write the same sound");
}

// A click at 0.5 s in a second of silence is at 0.5 s (within 1 ms) in the
// VAG, as the ffmpeg program decodes it: the encoder's delay and padding
// (MP3's LAME tag, M4A's edit list) are left out, and the resampler keeps
// the time. The WAV is the measure's own check.
void SoundTest::soundStartsWhereTheSourceDoes_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("WAV") << "click.wav";
    QTest::newRow("MP3") << "click.mp3";
    QTest::newRow("M4A") << "click.m4a";
}

void SoundTest::soundStartsWhereTheSourceDoes() {
    QFETCH(QString, name);
#ifdef Q_OS_WIN
    QSKIP("made by ffmpeg, a program of the build machine");
#endif
    // A millisecond's pulse at 0.5 s, at 44100 Hz; converted at 22050 Hz.
    Samples click(44100, 0);
    for (std::size_t n = 22050; n < 22050 + 44; ++n) click[n] = 20000;
    const auto source = *folder / "source.wav";
    WriteAll(source, WavFile(click, 1, 44100));
    const auto soundPath = *folder / name.toStdString();
    if (!name.endsWith(".wav")) QVERIFY(Ffmpeg({"-i", ToQString(source), ToQString(soundPath)}));
    else std::filesystem::copy_file(source, soundPath);
    WriteAll(OpeningPath(), OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    QCOMPARE(CliInsert(OpeningPath(), soundPath), 0);

    const Samples heard = DecodedByFfmpeg(ReadAll(OpeningPath()), folder->path());
    QVERIFY(!heard.empty());
    const auto loudest = std::max_element(heard.begin(), heard.end(), [](std::int16_t a, std::int16_t b) {
        return std::abs(int{a}) < std::abs(int{b});
    });
    // The pulse's middle, where a lossy encoder leaves its loudest sample.
    const double at = double(loudest - heard.begin()) / 22050;
    QVERIFY2(std::abs(at - (0.5 + 0.0005)) <= 0.001, qPrintable(QString::number(at, 'f', 5)));
}

// An hour-long MP3 is refused from what it states before any decoding: with
// its Xing tag by the program's own header check, without one by FFmpeg's
// length from its bit rate. Quickly, after reading little of it, nothing written.
void SoundTest::hourLongMp3IsRefusedBeforeDecoding_data() {
    QTest::addColumn<bool>("xing");
    QTest::newRow("with its Xing tag") << true;
    QTest::newRow("without") << false;
}

void SoundTest::hourLongMp3IsRefusedBeforeDecoding() {
    QFETCH(bool, xing);
#ifdef Q_OS_WIN
    QSKIP("made by ffmpeg, a program of the build machine");
#endif
    const auto soundPath = *folder / "hour.mp3";
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "3600", "-b:a", "8k", "-write_xing",
                    xing ? "1" : "0", ToQString(soundPath)}));
    WriteAll(OpeningPath(), OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const Folder before = Snapshot(folder->path());
    const ReadCounter counter(soundPath);
    QElapsedTimer timer;
    timer.start();
    try {
        soundconversion::ConvertSoundFile(OpeningPath(), soundPath, {});
        QFAIL("converted");
    } catch (const std::runtime_error& error) {
        QVERIFY2(QRegularExpression(QStringLiteral("is 3600\\.\\d{3} s long: at 22050 Hz the longest sound that fits "
                                                   "is 8\\.001 s\\. Nothing was written\\.$"))
                     .match(QString::fromUtf8(error.what()))
                     .hasMatch(),
                 error.what());
    }
    QVERIFY2(timer.elapsed() <= 100, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(counter.Bytes() <= 2u << 20, qPrintable(QString::number(counter.Bytes())));
    QVERIFY(Snapshot(folder->path()) == before);
}

// A read of the sound file that fails while FFmpeg decodes it ends the
// conversion with that read error, in the window's box (as a file that
// cannot be opened is), nothing written.
void SoundTest::failedReadMidDecodeIsAReadError() {
#ifdef Q_OS_WIN
    QSKIP("made by ffmpeg, a program of the build machine");
#endif
    const auto soundPath = *folder / "noise.flac";
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=r=48000:a=0.5", "-ac", "2", "-t", "3", ToQString(soundPath)}));
    const std::uint64_t size = std::filesystem::file_size(soundPath);
    ChooseOpening(OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const Folder before = Snapshot(folder->path());
    std::atomic<int> failed{0};
    fileio::SetFaultHook([&](const fileio::OperationInfo& operation) {
        if (operation.operation != fileio::Operation::Read || operation.path != soundPath) return fileio::Fault::None;
        // A read past the file's first half: the header and the first packets are read and decoded.
        if (operation.offset < size / 2) return fileio::Fault::None;
        ++failed;
        return fileio::Fault::Fail;
    });
    Insert(soundPath, true);
    fileio::SetFaultHook({});
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QVERIFY2(failed > 0, "the hook saw the decoder's reads");
    QVERIFY2(box.text.startsWith("Cannot read from \"" + ToQString(soundPath) + "\""), qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == before);
}

// The loudness line: what the ffmpeg program's own EBU R 128 measure says of
// the same samples (within 0.2 dB); a sound too short or too quiet says so.
void SoundTest::panelShowsTheLoudness_data() {
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<QString>("shown");  // empty: measured
    QTest::newRow("a tone, then silence") << Tone(1.0, 22050, 440, 16000, 1.0) << QString();
    QTest::newRow("a quiet tone") << Tone(2.0, 22050, 1000, 300) << QString();
    QTest::newRow("0.3 s") << Tone(0.3, 22050, 440, 16000)
                           << QStringLiteral("Loudness: too short to measure (under 0.4 s)");
    QTest::newRow("silence") << Samples(22050, 0) << QStringLiteral("Loudness: too quiet to measure");
}

void SoundTest::panelShowsTheLoudness() {
    QFETCH(Samples, samples);
    QFETCH(QString, shown);
    ChooseOpening(OpeningWith(samples, 22050));
    const QString line = Shown("loudnessLabel");
    if (!shown.isEmpty()) {
        QCOMPARE(line, shown);
        return;
    }
#ifdef Q_OS_WIN
    QSKIP("measured against ffmpeg, a program of the build machine");
#endif
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Loudness: (-?\\d+\\.\\d) LUFS, true peak (-?\\d+\\.\\d) dBTP$")).match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    const auto decoded = vagcodec::DecodeVag(CopyOf(samples, 22050));
    QVERIFY(decoded);
    const auto [lufs, peak] = LoudnessByFfmpeg(decoded->samples, 22050, folder->path());
    QVERIFY2(std::abs(match.captured(1).toDouble() - lufs) <= 0.2, qPrintable(line + " against " + QString::number(lufs)));
    QVERIFY2(std::abs(match.captured(2).toDouble() - peak) <= 0.2, qPrintable(line + " against " + QString::number(peak)));
}

// "Save Sound as WAV..." from the File menu by keys: the samples the
// program's own VAG decoder gives, in a WAV at their rate; an earlier WAV of
// that name kept in the backups folder first; a refusal in the error box.
void SoundTest::savesTheSoundAsWav() {
    auto* action = Control<QAction>(QStringLiteral("saveWavAction"));
    QVERIFY(!action->isEnabled());  // no opening file chosen yet
    const auto wavPath = *folder / "boot.wav";
    const auto saveByKeys = [this](const std::filesystem::path& path, bool boxFollows = false) {
        QTRY_VERIFY(QApplication::activeWindow() == mainWindow);
        answers->ChooseFile(ToQString(path));
        if (boxFollows) answers->PressOk();
        QTest::keyClick(mainWindow, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() == Control<QMenu>(QStringLiteral("fileMenu")));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_W);
    };
    const auto checkHolds = [&wavPath](const Samples& samples, std::uint32_t rate) {
        const auto decoded = vagcodec::DecodeVag(CopyOf(samples, rate));
        QVERIFY(decoded);
        const auto written = WavSamples(ReadAll(wavPath));
        QVERIFY(written);
        QCOMPARE(written->second, rate);
        QVERIFY(written->first == decoded->samples);
    };

    const Samples first = Tone(1.0, 22050, 440, 8000, 0.5);
    ChooseOpening(OpeningWith(first, 22050));
    QVERIFY(action->isEnabled());
    QCOMPARE(action->text(), QStringLiteral("Save Sound as &WAV..."));
    const Folder before = Snapshot(folder->path());
    saveByKeys(wavPath);
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("wavFileDialog"));
    checkHolds(first, 22050);
    Folder expected = before;
    expected["boot.wav"] = ReadAll(wavPath);
    QVERIFY(Snapshot(folder->path()) == expected);  // the WAV alone: no ColdBoot.vag
    const QStringList firstLog = LogLines();
    QCOMPARE(firstLog.size(), 3);
    QCOMPARE(firstLog[0], "Opening File: " + ToQString(OpeningPath()));
    QVERIFY2(firstLog[1].startsWith("Saving the sound as boot.wav: 1.5"), qPrintable(firstLog[1]));
    QVERIFY2(firstLog[2].startsWith("The sound has been saved as "), qPrintable(firstLog[2]));

    // Another sound over the same WAV: the earlier one kept first.
    const Bytes earlier = ReadAll(wavPath);
    const Samples second = Tone(0.5, 11025, 220, 12000);
    ChooseOpening(OpeningWith(second, 11025));
    saveByKeys(wavPath);
    QCOMPARE(answers->Take().size(), 1);
    checkHolds(second, 11025);
    const auto kept = backups::ListBackups(WindowBackups(), "boot.wav");
    QCOMPARE(kept.size(), std::size_t{1});
    QVERIFY(ReadAll(kept.at(0).path) == earlier);

    // The opening file itself as the WAV: refused in the error box, nothing changed.
    const Folder unchanged = Snapshot(folder->path());
    saveByKeys(OpeningPath(), true);
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.endsWith(QStringLiteral(" is the opening file itself.")), qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == unchanged);
}

// A 30 s sound at 22050 Hz in the fit view: the window moved by keys and by
// a drag, the length set; Write leads to the question and writes the part,
// Cancel writes nothing.
void SoundTest::fitViewChoosesThePart_data() {
    QTest::addColumn<bool>("write");
    QTest::newRow("Write") << true;
    QTest::newRow("Cancel") << false;
}

void SoundTest::fitViewChoosesThePart() {
    QFETCH(bool, write);
    constexpr int rate = 22050;
    const Bytes opening = OpeningWith(Tone(1.0, rate, 440, 8000), rate);
    ChooseOpening(opening);
    const auto soundPath = *folder / "song.wav";
    const Samples source = Tone(30.0, rate, 330, 9000);
    WriteAll(soundPath, WavFile(source, 1, rate));
    const Folder before = Snapshot(folder->path());
    const std::uint64_t longest = vagcodec::MaxSamplesForImageSize(SoundLength);

    std::uint64_t chosenStart = 0;
    QStringList failures;
    answers->ChooseFile(ToQString(soundPath));
    answers->Answer([&](QWidget* window) {
        auto* view = qobject_cast<TFitView*>(window);
        if (!view) return failures << "no fit view", window->close(), void();
        auto* part = view->findChild<TFitWindow*>(QStringLiteral("fitWindow"));
        auto* startSpin = view->findChild<QDoubleSpinBox*>(QStringLiteral("startSpin"));
        const auto expect = [&](std::uint64_t start, const char* step) {
            // The spin box shows milliseconds.
            if (part->Start() != start || std::abs(startSpin->value() * rate - double(start)) > rate / 1000.0)
                failures << QStringLiteral("%1: start %2, shown %3, not %4")
                                .arg(step).arg(part->Start()).arg(startSpin->value()).arg(start);
        };
        if (!QTest::qWaitFor([part] { return QApplication::focusWidget() == part; }))
            failures << "the focus is on " + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                          : QStringLiteral("nothing"));
        if (part->Length() != longest) failures << "not the longest part";
        // Play where the panel plays too: an output exists for the rate.
        if (view->findChild<QPushButton*>(QStringLiteral("fitPlayButton"))->isEnabled() != PlayButton()->isEnabled())
            failures << "Play is not enabled as the panel's";
        expect(0, "open");
        QTest::keyClick(part, Qt::Key_Right);
        expect(rate / 10, "Right");
        QTest::keyClick(part, Qt::Key_Right, Qt::ShiftModifier);
        expect(rate / 10 + rate, "Shift+Right");
        QTest::keyClick(part, Qt::Key_Left);
        expect(rate, "Left");
        QTest::keyClick(part, Qt::Key_End);
        expect(30 * rate - longest, "End");
        QTest::keyClick(part, Qt::Key_Home);
        expect(0, "Home");
        // Dragged by its middle 100 pixels right.
        const double perPixel = 30.0 * rate / part->width();
        const QPoint from(static_cast<int>(longest / 2 / perPixel), part->height() / 2), to = from + QPoint(100, 0);
        QTest::mousePress(part, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, part->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(part, &move);
        QTest::mouseRelease(part, Qt::LeftButton, Qt::NoModifier, to);
        if (std::abs(double(part->Start()) - 100 * perPixel) > perPixel)
            failures << QStringLiteral("dragged to %1, not near %2").arg(part->Start()).arg(100 * perPixel);
        chosenStart = part->Start();
        view->findChild<QDoubleSpinBox*>(QStringLiteral("lengthSpin"))->setValue(2.0);
        if (part->Length() != 2 * rate) failures << "the length is not the window's";
        view->findChild<QPushButton*>(QString::fromLatin1(write ? "writeButton" : "cancelButton"))->click();
    });
    if (write) answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), write ? 3 : 2);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    const QStringList lines = LogLines();
    QCOMPARE(lines.value(0), QStringLiteral("Converted song.wav: 30.000 s at 22050 Hz"));
    if (!write) {
        QVERIFY(Snapshot(folder->path()) == before);
        QCOMPARE(lines.value(1), "The conversion of \"" + ToQString(soundPath) + "\" was cancelled. Nothing was written.");
        QCOMPARE(lines.size(), 2);
        return;
    }
    const QString start = QString::number(double(chosenStart) / rate, 'f', 3);
    QCOMPARE(lines.value(1), QStringLiteral("Took %1 s to %2 s of song.wav, fade-out 0.500 s")
                                 .arg(start, QString::number(double(chosenStart) / rate + 2, 'f', 3)));
    QCOMPARE(lines.last(), QStringLiteral("All done!"));
    const auto written = vagcodec::DecodeVag(Slice(ReadAll(OpeningPath()), SoundStart, SoundLength));
    QVERIFY(written);
    // As long as 2 s of any sound comes back from the codec; the part chosen.
    QCOMPARE(written->samples.size(), vagcodec::DecodeVag(CopyOf(Samples(2 * rate, 1), rate))->samples.size());
    const soundfitting::SoundPart chosen{.start = chosenStart, .length = 2 * rate, .fadeIn = 0, .fadeOut = rate / 2};
    QVERIFY(Slice(ReadAll(OpeningPath()), SoundStart, SoundLength) ==
            soundfitting::MakeFittedSound(source, rate, chosen, {}).image);
}

// The question for a sound that fits offers "Adjust..." (Alt+A): the fit
// view over the whole sound. Write there leads to a question that offers it
// no more; Cancel there goes back to the question about the sound as it was,
// "Adjust..." still offered, and writes and logs nothing of the view's.
void SoundTest::adjustOpensTheFitViewForASoundThatFits_data() {
    QTest::addColumn<bool>("writeInTheView");
    QTest::addColumn<bool>("yesAtTheEnd");
    QTest::newRow("Write in the view, then Yes") << true << true;
    QTest::newRow("Cancel in the view, then Yes") << false << true;
    QTest::newRow("Cancel in the view, then No") << false << false;
}

void SoundTest::adjustOpensTheFitViewForASoundThatFits() {
    QFETCH(bool, writeInTheView);
    QFETCH(bool, yesAtTheEnd);
    constexpr int rate = 22050;
    const Bytes opening = OpeningWith(Tone(1.0, rate, 440, 8000), rate);
    ChooseOpening(opening);
    const auto soundPath = *folder / "short.wav";
    const Samples source = Tone(3.0, rate, 330, 9000);
    WriteAll(soundPath, WavFile(source, 1, rate));
    const Folder before = Snapshot(folder->path());

    QStringList failures;
    const auto adjustOffered = [&failures](QWidget* box, bool offered) {
        auto* adjust = box->findChild<QPushButton*>(QStringLiteral("otherButton"));
        if (bool(adjust) != offered) failures << QStringLiteral("Adjust offered: %1").arg(bool(adjust));
        if (adjust && adjust->text() != QStringLiteral("&Adjust...")) failures << adjust->text();
    };
    // What the panel shows at the first question: the sound as converted.
    std::vector<std::pair<std::int16_t, std::int16_t>> asConverted;
    answers->ChooseFile(ToQString(soundPath));
    answers->Answer([&](QWidget* box) {
        adjustOffered(box, true);
        asConverted = Waveform()->Columns();
        // A mnemonic works in the active window, and clicks through the event loop.
        static_cast<void>(QTest::qWaitFor([box] {
            if (QApplication::activeWindow() != box) box->activateWindow();
            return QApplication::activeWindow() == box;
        }));
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_A, Qt::AltModifier);
        if (!QTest::qWaitFor([box] { return !box->isVisible(); })) failures << "Alt+A left the question open", box->close();
    });
    answers->Answer([&](QWidget* window) {
        auto* view = qobject_cast<TFitView*>(window);
        if (!view) return failures << "no fit view", window->close(), void();
        auto* part = view->findChild<TFitWindow*>(QStringLiteral("fitWindow"));
        if (part->Start() != 0 || part->Length() != source.size()) failures << "not the whole sound";
        view->findChild<QDoubleSpinBox*>(QStringLiteral("fadeInSpin"))->setValue(0.25);
        // The panel shows the part as it will be written, faded in.
        if (!QTest::qWaitFor([&] { return Waveform()->Columns() != asConverted; }))
            failures << "the panel does not show the part";
        view->findChild<QPushButton*>(QString::fromLatin1(writeInTheView ? "writeButton" : "cancelButton"))->click();
    });
    answers->Answer([&](QWidget* box) {
        adjustOffered(box, !writeInTheView);
        if (!writeInTheView && Waveform()->Columns() != asConverted)
            failures << "back at the question, the panel does not show the sound as converted";
        if (yesAtTheEnd) return QTest::keyClick(box, Qt::Key_Return);
        auto* question = qobject_cast<QMessageBox*>(box);
        if (!question) return failures << "no question", box->close(), void();
        question->button(QMessageBox::No)->click();
    });
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 4);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    const QStringList lines = LogLines();
    QCOMPARE(lines.value(0), QStringLiteral("Converted short.wav: 3.000 s at 22050 Hz"));
    if (!yesAtTheEnd) {
        QCOMPARE(lines, (QStringList{lines.value(0), "Nothing was written."}));
        QVERIFY(Snapshot(folder->path()) == before);
        return;
    }
    QCOMPARE(lines.last(), QStringLiteral("All done!"));
    const Bytes written = Slice(ReadAll(OpeningPath()), SoundStart, SoundLength);
    if (!writeInTheView) {
        // Nothing of the view: the sound as converted, and no line of what was taken.
        QVERIFY2(!lines.join(u'\n').contains(QStringLiteral("Took ")), qPrintable(lines.join(u'\n')));
        QVERIFY(ReadAll(OpeningPath()) == InsertedOpening(opening, CopyOf(source, rate)));
        return;
    }
    QCOMPARE(lines.value(1), QStringLiteral("Took 0.000 s to 3.000 s of short.wav, fade-in 0.250 s"));
    const soundfitting::SoundPart chosen{
        .start = 0, .length = source.size(), .fadeIn = static_cast<std::uint64_t>(std::lround(0.25 * rate)), .fadeOut = 0};
    QVERIFY(written == soundfitting::MakeFittedSound(source, rate, chosen, {}).image);
}

QTEST_MAIN(SoundTest)
#include "SoundTest.moc"
