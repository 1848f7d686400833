// Every format the program converts, as the window and quirnel-cli convert it.
#include "SoundTest.h"
#include "SoundTestSounds.h"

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
