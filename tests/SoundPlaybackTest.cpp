// Play and Stop, and the panel without an audio output or without the sound library.
#include "SoundTest.h"
#include "SoundTestSounds.h"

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
