// Inserting a sound: what is refused, what is asked first, and the Sound
// panel's view of the file.
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

#include "app/MessageBoxes.h"
#if QUIRNEL_SOUND
#include "app/SoundPanel.h"
#endif
#include "startsound/StartupSound.h"
#include "WindowTest.h"

using namespace testsupport;

// A VAG file larger than the room: said in the log, which ends with the line
// that nothing was written; no box, and neither file changes.
void WindowTest::insertionOfATooBigVagWritesNothing() {
    const auto openingPath = *folder / "opening_plugin.rco";
    const auto soundPath = *folder / "big.vag";
    WriteAll(openingPath, OpeningFile(44));
    WriteAll(soundPath, VagSound(startsound::SoundLength + 1, 45));
    ChooseOpeningFile(openingPath);
    answers->Take();
    const Folder before = Snapshot(folder->path());
    answers->ChooseFile(ToQString(soundPath));
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 1);
    const QString sound = ToQString(soundPath);
    QCOMPARE(LogLines(), (QStringList{"Opening File: " + ToQString(openingPath), "Checking Filesize of " + sound,
                                      sound + " is too big to insert!", "Nothing was written."}));
    QVERIFY(Snapshot(folder->path()) == before);
}

// An opening file of another size or without VAG headers: asked first, with
// what was found; No, Enter's answer, changes neither file, Yes inserts.
void WindowTest::insertionAsksAboutAnUnexpectedOpeningFile_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<QString>("found");
    QTest::newRow("300000 bytes") << 300000 << true << "it has 300000 bytes, not 254344";
    QTest::newRow("empty") << 0 << false
                           << "it has 0 bytes, not 254344; neither copy of the sound (at bytes 35000 and 135880) "
                              "starts with a VAG header";
    QTest::newRow("no VAG headers") << int{startsound::OpeningFileSize} << false
                                    << "neither copy of the sound (at bytes 35000 and 135880) starts with a VAG header";
}

void WindowTest::insertionAsksAboutAnUnexpectedOpeningFile() {
    QFETCH(int, size);
    QFETCH(bool, headers);
    QFETCH(QString, found);
    const auto openingPath = *folder / "opening_plugin.rco";
    const auto soundPath = *folder / "new.vag";
    const Bytes opening = headers ? OpeningFile(30, static_cast<std::size_t>(size)) : Pattern(static_cast<std::size_t>(size), 30);
    const Bytes sound = VagSound(startsound::SoundLength - 100, 31);
    WriteAll(openingPath, opening);
    WriteAll(soundPath, sound);
    ChooseOpeningFile(openingPath);
    answers->Take();

    answers->ChooseFile(ToQString(soundPath));
    answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("insertButton"));
    const Seen question = answers->Take().value(1);
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, 2);
    QCOMPARE(question.defaultButton, QStringLiteral("No"));
    QCOMPARE(question.text, ToQString(openingPath) + " is not an opening_plugin.rco as expected: " + found +
                                ".\n\nWrite the new sound over both copies all the same?");
    const QStringList firstLines{"Opening File: " + ToQString(openingPath), "Checking Filesize of " + ToQString(soundPath),
                                 "Nothing was written."};
    QCOMPARE(LogLines(), firstLines);
    QVERIFY(ReadAll(openingPath) == opening);
    QVERIFY(ReadAll(soundPath) == sound);

    answers->ChooseFile(ToQString(soundPath));
    answers->PressYes();
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 2);
    QCOMPARE(LogLines().size(), 3 + 9);
    QCOMPARE(LogLines().last(), size == int{startsound::OpeningFileSize}
                                    ? QStringLiteral("All done!")
                                    : QStringLiteral("The Filesize differes from the original File - something went "
                                                     "wrong...Hey its not my fault."));
    Bytes padded = sound;
    padded.resize(startsound::SoundLength, 0);
    QVERIFY(ReadAll(soundPath) == padded);
    QVERIFY(ReadAll(openingPath) == InsertedOpening(opening, padded));
}

// A sound that is no VAG file, a sound that is the opening file, an opening
// file that cannot be opened: the error box says why, and neither file changes.
void WindowTest::insertionRefusesWhatItCannotUse_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("random bytes as the sound") << 0;
    QTest::newRow("an empty sound") << 1;
    QTest::newRow("the sound as the opening file") << 2;
    QTest::newRow("no opening file") << 3;
}

void WindowTest::insertionRefusesWhatItCannotUse() {
    QFETCH(int, kind);
    auto openingPath = *folder / "opening_plugin.rco";
    const auto soundPath = *folder / "new.vag";
    WriteAll(openingPath, OpeningFile(32));
    WriteAll(soundPath, kind == 0 ? Pattern(5000, 33) : kind == 1 ? Bytes{} : VagSound(5000, 33));
    const QString sound = ToQString(soundPath);
    QString expected;
    switch (kind) {
        case 0: expected = "Nothing was inserted: \"" + sound + "\" is not a VAG sound: it does not start with \"VAGp\"."; break;
        case 1: expected = "Nothing was inserted: \"" + sound + "\" is not a VAG sound: it is empty."; break;
        case 2:
            openingPath = soundPath;
            expected = "Nothing was inserted: the VAG file \"" + sound + "\" is the opening_plugin.rco itself.";
            break;
        case 3:
            openingPath = *folder / "missing.rco";
            expected = "Cannot open \"" + ToQString(openingPath) + "\" for reading and writing: " + MissingFileText();
            break;
    }
    const Folder before = Snapshot(folder->path());
    ChooseOpeningFile(openingPath);
    answers->Take();
    answers->ChooseFile(sound);
    answers->PressOk();
    Click(QStringLiteral("insertButton"));
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, expected);
    QStringList lines{"Opening File: " + ToQString(openingPath), "Checking Filesize of " + sound};
    // A refusal says that nothing was written; a file that cannot be opened
    // is an error, said in the box alone.
    if (kind != 3) lines << "Nothing was written.";
    QCOMPARE(LogLines(), lines);
    QVERIFY(Snapshot(folder->path()) == before);
}

#if QUIRNEL_SOUND
// Another program changes the opening file while the window is in the
// background: once the window is active again, the panel shows the new sound.
void WindowTest::soundPanelShowsWhatTheFileHoldsOnActivation() {
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, InsertedOpening(OpeningFile(3), VagSound(20048, 1)));
    ChooseOpeningFile(openingPath);
    answers->Take();
    auto* room = Control<QLabel>(QStringLiteral("roomLabel"));
    QCOMPARE(room->text(), QStringLiteral("Room: 20048 of 100880 bytes (20 %)"));

    QWidget other;
    other.setGeometry(0, 0, 200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    WriteAll(openingPath, InsertedOpening(OpeningFile(3), VagSound(60048, 2)));
    // The same size: only its time tells the change. A second later, as
    // another program's write would be at the file system's coarsest clock.
    std::filesystem::last_write_time(openingPath,
                                     std::filesystem::last_write_time(openingPath) + std::chrono::seconds(1));
    QTest::qWait(50);
    QCOMPARE(room->text(), QStringLiteral("Room: 20048 of 100880 bytes (20 %)"));

    mainWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    QTRY_COMPARE(room->text(), QStringLiteral("Room: 60048 of 100880 bytes (60 %)"));
    QCOMPARE(fileio::OpenFileCount(), 0);
}

void WindowTest::writeQuestionGivesPlayARoomOfItsOwn_data() {
    QTest::addColumn<int>("pointSize");  // 0: the desktop's usual font
    QTest::newRow("default font") << 0;
    QTest::newRow("14 pt") << 14;
}

// The question whether to write a converted sound: its Play button sits beside
// the text, as large as it asks to be, clear of the text and of the buttons.
void WindowTest::writeQuestionGivesPlayARoomOfItsOwn() {
    QFETCH(int, pointSize);
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    if (pointSize > 0) {
        delete mainWindow;
        QFont larger = before;
        larger.setPointSize(pointSize);
        QApplication::setFont(larger);
        mainWindow = new MainWindow;
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }
    QString problem = QStringLiteral("not seen");
    answers->Answer([&problem](QWidget* box) {
        const auto* play = box->findChild<QToolButton*>(QStringLiteral("previewPlayButton"));
        const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const auto* buttons = box->findChild<QDialogButtonBox*>();
        problem.clear();
        if (!play || !play->isVisible()) problem = QStringLiteral("no Play button");
        else if (play->width() < play->sizeHint().width() || play->height() < play->sizeHint().height())
            problem = QStringLiteral("Play smaller than it asks");
        else if (play->geometry().intersects(text->geometry()) || play->geometry().intersects(buttons->geometry()))
            problem = QStringLiteral("Play overlaps the text or the buttons");
        else if (play->x() < text->geometry().right() || play->geometry().bottom() > buttons->y())
            problem = QStringLiteral("Play not beside the text");
        else if (!box->rect().contains(play->geometry()))
            problem = QStringLiteral("Play outside the box");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    auto* panel = Control<TSoundPanel>(QStringLiteral("soundPanel"));
    QVERIFY(!AskYesNoYesByDefault(mainWindow, QStringLiteral("Write this sound into opening_plugin.rco?"),
                                  panel->NewPlayButton()));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}
#endif
