// What the sound panel shows of the opening file's sound: its wave, rate, length, room and loudness.
#include "SoundTest.h"
#include "SoundTestSounds.h"

namespace {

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
