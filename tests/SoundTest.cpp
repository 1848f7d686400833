// The "Sound: " panel and the insertion of sound files of any format, driven
// through the real Form1 as a user drives it. Every sound is synthetic: VAG
// images made by the codec, WAV files written here, FLAC, Ogg and MP3 files
// made by ffmpeg at test time. Playback goes to a PulseAudio server of the
// tests' own (tools/audio-server.sh), whose null sink records what it gets.
#include <QAudioBuffer>
#include <QAudioFormat>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/MonoMixer.h"
#include "app/SoundFile.h"
#include "app/SoundOutput.h"
#include "app/SoundPanel.h"
#include "startsound/StartupSound.h"
#include "support/FormSession.h"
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

QStringList PactlShort(const QString& what) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"list", "short", what});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return {QStringLiteral("pactl failed")};
    return QString::fromLocal8Bit(pactl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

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

}  // namespace

Q_DECLARE_METATYPE(testsupport::Bytes)
Q_DECLARE_METATYPE(Samples)

class SoundTest : public QObject, private FormSession {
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
    void soundTooLongIsRefusedBeforeAnyWrite();
    void undecodableFileEndsInTheErrorBox_data();
    void undecodableFileEndsInTheErrorBox();
    void mixerTakesAnyFormat();
    void playAndStopThroughTheAudioServer();
    void playIsDisabledWithoutAudioOutput();
    void soundWithoutTheLibrary();

private:
    std::filesystem::path OpeningPath() const { return *folder / "opening_plugin.rco"; }
    void ChooseOpening(const Bytes& opening);
    // Answers the file dialog with sound, and the box that follows, if one does.
    void Insert(const std::filesystem::path& sound, bool boxFollows = false);
    QString Shown(const char* label) const { return Control<QLabel>(QString::fromLatin1(label))->text(); }
    TWaveform* Waveform() const { return Control<TWaveform>(QStringLiteral("Waveform")); }
    QToolButton* PlayButton() const { return Control<QToolButton>(QStringLiteral("sbPlay")); }
    void CheckShows(const Samples& samples, std::uint32_t rate);
};

void SoundTest::initTestCase() { StartApplication(); }

void SoundTest::init() { OpenForm(); }

void SoundTest::cleanup() { CloseForm(); }

void SoundTest::ChooseOpening(const Bytes& opening) {
    WriteAll(OpeningPath(), opening);
    answers->ChooseFile(ToQString(OpeningPath()));
    Click(QStringLiteral("SpeedButton3"));
    QCOMPARE(answers->Take().size(), 1);
}

void SoundTest::Insert(const std::filesystem::path& sound, bool boxFollows) {
    answers->ChooseFile(ToQString(sound));
    if (boxFollows) answers->PressOk();
    Click(QStringLiteral("SpeedButton5"));
}

// The panel shows what the codec gives for the sound in the first copy.
void SoundTest::CheckShows(const Samples& samples, std::uint32_t rate) {
    const Bytes image = CopyOf(samples, rate);
    const auto decoded = vagcodec::DecodeVag(image);
    QVERIFY(decoded);
    QCOMPARE(Waveform()->Text(), QString());
    QCOMPARE(Shown("lSampleRate"), QStringLiteral("Sample rate: %1 Hz").arg(rate));
    QCOMPARE(Shown("lLength"), QStringLiteral("Length: %1 s").arg(double(decoded->samples.size()) / rate, 0, 'f', 2));
    const std::size_t used = vagcodec::HeaderSize + vagcodec::ParseVagHeader(image)->dataSize;
    QCOMPARE(Shown("lRoom"), QStringLiteral("Room: %1 of 100880 bytes (%2 %)")
                                 .arg(used)
                                 .arg(std::lround(used * 100.0 / SoundLength)));
}

void SoundTest::panelShowsTheSoundInTheFirstCopy() {
    auto* panel = Control<QGroupBox>(QStringLiteral("gbSound"));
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
    QVERIFY(Shown("lLength").startsWith("Length: 2.0"));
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
    QTest::addColumn<bool>("saysWhy");
    QTest::newRow("no VAG header") << Pattern(startsound::OpeningFileSize, 32) << false;
    Bytes cut = OpeningWith(Tone(0.5, 22050, 440, 8000), 22050);
    cut.resize(SoundStart + vagcodec::HeaderSize - 1);
    QTest::newRow("cut inside the header") << cut << false;
    QTest::newRow("ends before the sound") << Pattern(SoundStart, 33) << false;
    QTest::newRow("missing file") << Bytes() << true;
}

void SoundTest::panelShowsNoSound() {
    QFETCH(Bytes, opening);
    QFETCH(bool, saysWhy);
    // A sound first, so that each case is seen to replace it.
    ChooseOpening(OpeningWith(Tone(0.5, 22050, 440, 8000), 22050));
    QVERIFY(PlayButton()->text() == "Play" && Waveform()->Text().isEmpty());

    if (saysWhy) {
        std::filesystem::remove(OpeningPath());
        answers->ChooseFile(ToQString(OpeningPath()));
        Click(QStringLiteral("SpeedButton3"));
        answers->Take();
    } else {
        ChooseOpening(opening);
    }
    QCOMPARE(Waveform()->Text(), QStringLiteral("No sound"));
    QVERIFY(Waveform()->Columns().empty());
    if (saysWhy)
        QVERIFY2(Waveform()->Detail().startsWith("Cannot open") && Waveform()->Detail().contains("opening_plugin.rco"),
                 qPrintable(Waveform()->Detail()));
    else
        QCOMPARE(Waveform()->Detail(), QString());
    QCOMPARE(Shown("lSampleRate"), QStringLiteral("Sample rate:"));
    QCOMPARE(Shown("lLength"), QStringLiteral("Length:"));
    QCOMPARE(Shown("lRoom"), QStringLiteral("Room:"));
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
    QCOMPARE(dialog.filters, (QStringList{"VAG (*.vag)", "Sound files (*.wav *.flac *.ogg *.mp3)", "All (*)"}));
    QCOMPARE(LogLines().last(), QStringLiteral("All done!"));
    CheckShows(vagSound, 11025);

    const Samples waveSound = Tone(1.0, 11025, 440, 10000);
    const auto wavePath = *folder / "tone.wav";
    WriteAll(wavePath, WavFile(waveSound, 1, 11025));
    Insert(wavePath);
    answers->Take();
    QCOMPARE(LogLines().mid(8), (QStringList{"Converted tone.wav: 1.00 s at 11025 Hz",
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
        // question comes after the conversion, and No writes nothing.
        answers->ChooseFile(ToQString(soundPath));
        answers->PressNo();
        Click(QStringLiteral("SpeedButton5"));
        const Seen question = answers->Take().value(1);
        QCOMPARE(question.icon, QMessageBox::Warning);
        QVERIFY2(question.text.startsWith(ToQString(OpeningPath()) + " is not an opening_plugin.rco as expected: "),
                 qPrintable(question.text));
        QCOMPARE(LogLines().size(), 1);
        QVERIFY(LogLines()[0].startsWith("Converted "));
        QVERIFY(ReadAll(OpeningPath()) == opening);
        answers->ChooseFile(ToQString(soundPath));
        answers->PressYes();
        Click(QStringLiteral("SpeedButton5"));
        QCOMPARE(answers->Take().size(), 2);
        logged = 1;
    } else {
        Insert(soundPath);
        QCOMPARE(answers->Take().size(), 1);
    }
    const QStringList lines = LogLines().mid(logged);
    QCOMPARE(lines.size(), 4);
    const QRegularExpression conversion(QStringLiteral("^Converted %1: (\\d+\\.\\d\\d) s at %2 Hz$")
                                            .arg(QRegularExpression::escape(name))
                                            .arg(rate));
    const QRegularExpressionMatch match = conversion.match(lines[0]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[0]));
    const double seconds = match.captured(1).toDouble();
    QVERIFY2(seconds >= 1.0 && seconds <= 1.06, qPrintable(lines[0]));  // MP3 adds a little at its ends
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
    QVERIFY2(heard.samples >= std::size_t(rate) && heard.samples <= std::size_t(rate * 1.06),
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
                                      "Inserting into opening_plugin.rco...", "Patching the fileheader now...",
                                      "All done!"}));
    Bytes padded = image;
    padded.resize(SoundLength, 0);
    QVERIFY(ReadAll(OpeningPath()) == InsertedOpening(opening, padded));
    QCOMPARE(Shown("lSampleRate"), QStringLiteral("Sample rate: 11025 Hz"));
}

// Longest fits exactly; a sample more is refused, before anything is written.
void SoundTest::soundTooLongIsRefusedBeforeAnyWrite() {
    const std::size_t longest = vagcodec::MaxSamplesForImageSize(SoundLength);
    const Bytes opening = OpeningWith(Tone(0.2, 44100, 440, 8000), 44100);
    ChooseOpening(opening);
    const auto soundPath = *folder / "long.wav";
    Samples samples = Tone(double(longest + 1) / 44100, 44100, 440, 9000);
    samples.resize(longest + 1, 0);
    WriteAll(soundPath, WavFile(samples, 1, 44100));
    const Folder before = Snapshot(folder->path());

    Insert(soundPath, true);
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QString fits = QString::number(std::floor(double(longest) / 44100 * 100) / 100, 'f', 2);
    QCOMPARE(box.text, QStringLiteral("\"%1\" is %2 s long: at 44100 Hz the longest sound that fits is %3 s. "
                                      "Nothing was written.")
                           .arg(ToQString(soundPath), QString::number(double(longest + 1) / 44100, 'f', 2), fits));
    QVERIFY(Snapshot(folder->path()) == before);
    QVERIFY(LogLines().isEmpty());

    samples.resize(longest);
    WriteAll(soundPath, WavFile(samples, 1, 44100));
    Insert(soundPath);
    answers->Take();
    QCOMPARE(LogLines().last(), QStringLiteral("All done!"));
    QVERIFY(ReadAll(OpeningPath()) == InsertedOpening(opening, CopyOf(samples, 44100)));
}

void SoundTest::undecodableFileEndsInTheErrorBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("content");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("exists");
    const Bytes text{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd', '\n'};
    QTest::newRow("text as MP3") << "text.mp3" << text << "Cannot convert \"" << true;
    QTest::newRow("empty Ogg") << "empty.ogg" << Bytes() << "Cannot convert \"" << true;
    Bytes cut = WavFile(Tone(1.0, 22050, 440, 8000), 1, 22050);
    cut.resize(30);
    QTest::newRow("WAV cut in its header") << "cut.wav" << cut << "Cannot convert \"" << true;
    QTest::newRow("missing FLAC") << "missing.flac" << Bytes() << "Cannot open \"" << false;
}

void SoundTest::undecodableFileEndsInTheErrorBox() {
    QFETCH(QString, name);
    QFETCH(Bytes, content);
    QFETCH(QString, start);
    QFETCH(bool, exists);
    ChooseOpening(OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const auto soundPath = *folder / name.toStdString();
    if (exists) WriteAll(soundPath, content);
    const Folder before = Snapshot(folder->path());

    Insert(soundPath, true);
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(start + ToQString(soundPath) + "\""), qPrintable(box.text));
    if (start.startsWith("Cannot convert")) QVERIFY2(box.text.endsWith(" Nothing was written."), qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == before);
    QVERIFY(LogLines().isEmpty());
    QVERIFY(Waveform()->Text().isEmpty());  // the sound in the file stays shown
    QVERIFY(!QApplication::overrideCursor());  // the wait cursor is gone with the failed conversion
}

// Buffers that a backend gives in another format than asked for: mixed down
// to mono and brought to the rate asked for.
void SoundTest::mixerTakesAnyFormat() {
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Float);
    format.setChannelCount(2);
    format.setSampleRate(48000);
    std::vector<float> frames;
    for (int n = 0; n < 4800; ++n) frames.insert(frames.end(), {0.5f, -0.25f});
    const QByteArray data(reinterpret_cast<const char*>(frames.data()), qsizetype(frames.size() * sizeof(float)));
    TMonoMixer mixer;
    mixer.Add(QAudioBuffer(data, format));
    mixer.Add(QAudioBuffer(data, format));

    const Samples same = mixer.Samples(48000);
    QCOMPARE(same.size(), std::size_t{9600});
    QVERIFY(std::all_of(same.begin(), same.end(), [](std::int16_t s) { return s == 4096; }));
    const Samples half = mixer.Samples(24000);
    QCOMPARE(half.size(), std::size_t{4800});
    QVERIFY(std::all_of(half.begin(), half.end(), [](std::int16_t s) { return s == 4096; }));

    format.setSampleFormat(QAudioFormat::UInt8);
    format.setChannelCount(1);
    TMonoMixer bytes;
    bytes.Add(QAudioBuffer(QByteArray("\x80\xC0\x40", 3), format));
    QCOMPARE(bytes.Samples(48000), (Samples{0, 16384, -16384}));
}

void SoundTest::playAndStopThroughTheAudioServer() {
    if (qgetenv("QUIRNEL_TEST_AUDIO") != "null-sink") QSKIP("needs the tests' audio server: run through CTest");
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
    QCOMPARE(Shown("lSampleRate"), QStringLiteral("Sample rate: 22050 Hz"));
    QVERIFY(!PlayButton()->isEnabled());
    QCOMPARE(PlayButton()->text(), QStringLiteral("Play"));
    QCOMPARE(PlayButton()->toolTip(),
             QStringLiteral("No audio output: this computer offers no device to play the sound on."));
}

// The audio system's library is missing: the panel still shows the sound, Play
// says why it cannot play, and a sound file ends in the error box unwritten.
void SoundTest::soundWithoutTheLibrary() {
    if (qgetenv("QUIRNEL_TEST_AUDIO") != "no-library") QSKIP("run by CTest alone: the library is loaded once");
    SetSoundLibraryFolder(ToQString(folder->path()));  // holds no library
    ChooseOpening(OpeningWith(Tone(1.0, 22050, 440, 16000), 22050));
    QCOMPARE(Waveform()->Text(), QString());
    QVERIFY(!Waveform()->Columns().empty());
    QCOMPARE(Shown("lSampleRate"), QStringLiteral("Sample rate: 22050 Hz"));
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
    QVERIFY2(box.text.startsWith("Cannot convert \"" + ToQString(soundPath) + "\": Qt Multimedia could not be loaded ("),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(" Nothing was written."), qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == before);
    QVERIFY(LogLines().isEmpty());
}

QTEST_MAIN(SoundTest)
#include "SoundTest.moc"
