// A converted sound shown before it is written, and the question whether to write it.
#include "SoundTest.h"
#include "SoundTestSounds.h"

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
