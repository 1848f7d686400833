// Sound files inserted by "Insert new Audio": every road, and what a conversion keeps of the sound.
#include "SoundTest.h"
#include "SoundTestSounds.h"

namespace {

// The same samples in every channel.
Samples Interleaved(const Samples& mono, int channels) {
    Samples frames;
    for (std::int16_t sample : mono) frames.insert(frames.end(), channels, sample);
    return frames;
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

// Seconds with three decimals, rounded up.
QString SecondsUp(std::size_t samples, int rate) {
    return QString::number(std::ceil(double(samples) * 1000 / rate) / 1000, 'f', 3);
}

}  // namespace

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
