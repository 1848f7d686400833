// The sound road: extracting the cold-boot sound of opening_plugin.rco, and
// inserting it back.
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

#include "backups/Backups.h"
#include "startsound/StartupSound.h"
#include "WindowTest.h"

using namespace testsupport;

Q_DECLARE_METATYPE(testsupport::Bytes)

void WindowTest::soundRoadExtractsAndInserts() {
    const Bytes opening = OpeningFile(3);
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, opening);
    ChooseOpeningFile(openingPath);
    const Seen dialog = answers->Take().value(0);
    QCOMPARE(dialog.name, QStringLiteral("openingFileDialog"));
    QCOMPARE(dialog.fileName, QStringLiteral("opening_plugin.rco"));
    QCOMPARE(dialog.filters, (QStringList{"opening_plugin.rco (opening_plugin.rco)", "RCO files (*.rco)", "All (*)"}));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), ToQString(openingPath));
    QVERIFY(Control(QStringLiteral("extractButton"))->isEnabled());
    QVERIFY(Control(QStringLiteral("insertButton"))->isEnabled());

    Click(QStringLiteral("extractButton"));
    const QString folderText = ToQString(folder->path()) + QDir::separator();
    const QStringList extracted{"Opening File: " + ToQString(openingPath), "Extracting File: ColdBoot.vag",
                                "ColdBoot.vag has been extracted to " + folderText};
    QCOMPARE(LogLines(), extracted);
    QVERIFY(ReadAll(*folder / "ColdBoot.vag") == Slice(opening, startsound::SoundStart, startsound::SoundLength));

    const Bytes sound = VagSound(startsound::SoundLength - 880, 4);
    const auto soundPath = *folder / "new.vag";
    WriteAll(soundPath, sound);
    answers->ChooseFile(ToQString(soundPath));
    Click(QStringLiteral("insertButton"));
    const Seen vagDialog = answers->Take().value(0);
    QCOMPARE(vagDialog.name, QStringLiteral("soundFileDialog"));
    QCOMPARE(vagDialog.fileName, QString());
    // Where the opening file is; VAG and sound files shown together first.
    QCOMPARE(vagDialog.folder, ToQString(folder->path()));
#if QUIRNEL_SOUND
    QCOMPARE(vagDialog.filters,
             (QStringList{"VAG and sound files (*.vag *.wav *.aif *.aiff *.flac *.ogg *.opus *.mp3 *.m4a *.aac *.caf)",
                          "VAG (*.vag)", "Sound files (*.wav *.aif *.aiff *.flac *.ogg *.opus *.mp3 *.m4a *.aac *.caf)",
                          "All (*)"}));
#else
    QCOMPARE(vagDialog.filters, (QStringList{"VAG (*.vag)", "All (*)"}));
#endif

    const QString vag = ToQString(soundPath);
    const QStringList inserted{"Opening File: " + ToQString(openingPath),
                               "Checking Filesize of " + vag,
                               vag + " is <= the original",
                               "Padding begins...",
                               "Padding done! Added 880 Byte",
                               "The VAG file as it was before the padding is kept as " +
                                   QDir::toNativeSeparators(ToQString(
                                       backups::ListBackups(WindowBackups(), soundPath.filename()).at(0).path)),
                               "Inserting into opening_plugin.rco...",
                               "Patching the fileheader now...",
                               "All done!"};
    QCOMPARE(LogLines(), extracted + inserted);
    Bytes padded = sound;
    padded.resize(startsound::SoundLength, 0);
    QVERIFY(ReadAll(soundPath) == padded);
    QVERIFY(ReadAll(openingPath) == InsertedOpening(opening, padded));
}

void WindowTest::extractionOfAMissingOrShortFile() {
    // A name of a file that does not exist is taken; extracting then says so
    // in the log, and does nothing else.
    ChooseOpeningFile(*folder / "missing.rco");
    answers->Take();
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), ToQString(*folder / "missing.rco"));
    QVERIFY(Control(QStringLiteral("insertButton"))->isEnabled());
    Click(QStringLiteral("extractButton"));
    QCOMPARE(LogLines(), QStringList{"Nothing was extracted: there is no file " + ToQString(*folder / "missing.rco")});
    QVERIFY(answers->Take().isEmpty());
    QVERIFY(!std::filesystem::exists(*folder / "ColdBoot.vag"));

    // A file cut short after it was chosen, so that it ends inside the sound:
    // the message says so first, not that the file may be in use; the
    // ColdBoot.vag already there keeps its sound, and Extract waits for a
    // file that holds the sound.
    const Bytes earlier = VagSound(startsound::SoundLength, 6);
    WriteAll(*folder / "ColdBoot.vag", earlier);
    const auto shortPath = *folder / "opening_plugin.rco";
    WriteAll(shortPath, OpeningFile(5));
    ChooseOpeningFile(shortPath);
    answers->Take();
    QVERIFY(Control(QStringLiteral("extractButton"))->isEnabled());
    WriteAll(shortPath, Slice(OpeningFile(5), 0, startsound::SecondSoundStart - 1));
    answers->PressOk();
    Click(QStringLiteral("extractButton"));
    const Seen box = answers->Take().value(0);
    // Under the message, the cause as the extraction found it.
    QCOMPARE(box.text, QStringLiteral("Not an opening_plugin.rco: the file is too short to hold the sound.\n"
                                      "the file has 135879 bytes; the sound ends at byte 135880"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.title, QStringLiteral("Quirnel"));
    QCOMPARE(LogLines().mid(1), (QStringList{"Opening File: " + ToQString(shortPath), "Extracting File: ColdBoot.vag"}));
    QVERIFY(ReadAll(*folder / "ColdBoot.vag") == earlier);
    QVERIFY(!Control(QStringLiteral("extractButton"))->isEnabled());
    QVERIFY(Control(QStringLiteral("extractButton"))->toolTip().contains(QStringLiteral("135879 bytes")));

    // ColdBoot.vag itself chosen as the opening file (one long enough to hold
    // the sound, or Extract would wait): refused, with what happened.
    const Bytes longColdBoot = OpeningFile(11);
    WriteAll(*folder / "ColdBoot.vag", longColdBoot);
    ChooseOpeningFile(*folder / "ColdBoot.vag");
    answers->Take();
    answers->PressOk();
    Click(QStringLiteral("extractButton"));
    const Seen refusal = answers->Take().value(0);
    QCOMPARE(refusal.icon, QMessageBox::Critical);
    QCOMPARE(refusal.text, "Nothing was extracted: \"" + ToQString(*folder / "ColdBoot.vag") +
                               "\" is itself the ColdBoot.vag that the sound would be saved as. Choose the "
                               "opening_plugin.rco the sound comes from.");
    QVERIFY(ReadAll(*folder / "ColdBoot.vag") == longColdBoot);
}

// An opening file too short to hold the sound (both copies, 135880 bytes) is
// no opening_plugin.rco: "Extract the Audio" is disabled, and its tooltip,
// also its menu entry's, says why. A file that holds the sound, or a missing
// one (the extraction says so), leaves it enabled.
void WindowTest::extractionWaitsForAFileThatHoldsTheSound_data() {
    QTest::addColumn<qsizetype>("size");  // -1: no file
    QTest::addColumn<QString>("why");     // empty: enabled
    const QString tooShort = QStringLiteral(
        "Not an opening_plugin.rco: the file has %1 bytes, too short to hold the sound, which ends at byte 135880.");
    QTest::newRow("32768 bytes") << qsizetype{32768} << tooShort.arg(32768);
    QTest::newRow("empty") << qsizetype{0} << tooShort.arg(0);
    QTest::newRow("a byte short of the second copy's end") << qsizetype{135879} << tooShort.arg(135879);
    QTest::newRow("ends where the second copy ends") << qsizetype{135880} << QString();
    QTest::newRow("a whole opening file") << qsizetype{startsound::OpeningFileSize} << QString();
    QTest::newRow("missing") << qsizetype{-1} << QString();
}

void WindowTest::extractionWaitsForAFileThatHoldsTheSound() {
    QFETCH(qsizetype, size);
    QFETCH(QString, why);
    const auto path = *folder / "opening_plugin.rco";
    // Another file first, so that each case is seen to change the button.
    const auto other = *folder / "other.rco";
    WriteAll(other, why.isEmpty() ? Pattern(1000, 1) : OpeningFile(1));
    ChooseOpeningFile(other);
    if (size >= 0) WriteAll(path, Slice(OpeningFile(2), 0, static_cast<std::size_t>(size)));
    ChooseOpeningFile(path);
    QCOMPARE(answers->Take().size(), 2);
    auto* extract = Control<QToolButton>(QStringLiteral("extractButton"));
    auto* action = Control<QAction>(QStringLiteral("extractAction"));
    QCOMPARE(extract->isEnabled(), why.isEmpty());
    QCOMPARE(extract->toolTip(), why);
    QCOMPARE(action->isEnabled(), why.isEmpty());
    QCOMPARE(action->toolTip(), why.isEmpty() ? action->text().remove(u'&') : why);
    QVERIFY(Control(QStringLiteral("insertButton"))->isEnabled());
    if (!why.isEmpty()) {
        // Neither its accelerator nor its menu entry extracts.
        QTest::keyClick(mainWindow, Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
        action->trigger();
        QTest::qWait(50);
        QCOMPARE(LogLines(), QStringList());
        QVERIFY(!std::filesystem::exists(*folder / "ColdBoot.vag"));
    }
}

// An opening file of another size or without VAG headers, once its sound is
// read: asked first, with what was found; No, Enter's answer, leaves an
// earlier ColdBoot.vag as it was (or creates none), Yes extracts.
void WindowTest::extractionAsksAboutAnUnexpectedOpeningFile_data() {
    QTest::addColumn<Bytes>("opening");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("earlier");  // a ColdBoot.vag is there before
    QTest::newRow("300000 bytes") << OpeningFile(40, 300000) << "it has 300000 bytes, not 254344" << false;
    QTest::newRow("no VAG headers, over a ColdBoot.vag")
        << Pattern(startsound::OpeningFileSize, 41)
        << "neither copy of the sound (at bytes 35000 and 135880) starts with a VAG header" << true;
    QTest::newRow("ends where the second copy begins")
        << Slice(OpeningFile(42), 0, startsound::SecondSoundStart)
        << "it has 135880 bytes, not 254344; the second copy of the sound (at byte 135880) does not start with a VAG "
           "header"
        << false;
}

void WindowTest::extractionAsksAboutAnUnexpectedOpeningFile() {
    QFETCH(Bytes, opening);
    QFETCH(QString, found);
    QFETCH(bool, earlier);
    const auto openingPath = *folder / "opening_plugin.rco";
    const auto coldBoot = *folder / "ColdBoot.vag";
    const Bytes earlierSound = VagSound(startsound::SoundLength, 43);
    WriteAll(openingPath, opening);
    if (earlier) WriteAll(coldBoot, earlierSound);
    const Folder before = Snapshot(folder->path());
    ChooseOpeningFile(openingPath);
    answers->Take();

    answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("extractButton"));
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    const Seen& question = seen[0];
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, 2);
    QCOMPARE(question.defaultButton, QStringLiteral("No"));
    QCOMPARE(question.text, ToQString(openingPath) + " is not an opening_plugin.rco as expected: " + found +
                                ".\n\nExtract ColdBoot.vag from it all the same?");
    const QStringList firstLines{"Opening File: " + ToQString(openingPath), "Extracting File: ColdBoot.vag"};
    QCOMPARE(LogLines(), firstLines);
    QVERIFY(Snapshot(folder->path()) == before);

    answers->PressYes();
    Click(QStringLiteral("extractButton"));
    QCOMPARE(answers->Take().size(), 1);
    QStringList extracted = firstLines + firstLines;
    extracted << "ColdBoot.vag has been extracted to " + ToQString(folder->path()) + QDir::separator();
    QCOMPARE(LogLines().mid(0, 5), extracted);
    // An earlier ColdBoot.vag of another sound is kept, and the log says where,
    // with the system's separators (Qt names the backups folder with '/' on
    // Windows too).
    QCOMPARE(LogLines().size(), earlier ? 6 : 5);
    const QString keptAs = "The earlier ColdBoot.vag is kept as " +
                           QDir::toNativeSeparators(ToQString(WindowBackups()) + "/ColdBoot.vag ");
    if (earlier) QVERIFY2(LogLines().last().startsWith(keptAs), qPrintable(LogLines().last()));
    QVERIFY(ReadAll(coldBoot) == Slice(opening, startsound::SoundStart, startsound::SoundLength));
    QVERIFY(ReadAll(openingPath) == opening);
}
