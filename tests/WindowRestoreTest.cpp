// A backup restored through the dialog, or refused, or left unrestored by
// Cancel and No: each file as the restore leaves it.
#include "WindowBackupsTest.h"

void WindowBackupsTest::restoreRoundTripOfAPatchedMenuFile_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("English") << Language::English;
    QTest::newRow("German") << Language::German;
}

// A patch, then its backup restored: the file is as before the patch, the
// edits show its texts, the patched bytes are kept too, and the next patch
// starts from the restored file.
void WindowBackupsTest::restoreRoundTripOfAPatchedMenuFile() {
    QFETCH(Language, language);
    const MenuFixture fixture = LoadedMenuFile(language);
    const auto path = *folder / "topmenu_plugin.rco";
    const Bytes patched = PatchSlot4(QStringLiteral("Hi"));
    QVERIFY(patched != fixture.bytes);
    QCOMPARE(CaptionEdit(4)->text(), QStringLiteral("Hi"));
    const auto copies = BackupsOf(WindowBackups(), "topmenu_plugin.rco");
    QCOMPARE(copies.size(), 1u);
    QVERIFY(ReadAll(copies[0].path) == fixture.bytes);

    const QString holds = Holds(copies[0], path, language);  // against the file as patched
    answers->PickRow(1, QStringLiteral("Restore"));  // under the file's heading
    answers->PressYes();
    answers->PressOk();
    Action("restoreAction")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].rows, (QList<QStringList>{Heading(Native(path)),
                                               {TimeText(copies[0]) + "\nfirst kept", QString("%1 bytes").arg(fixture.bytes.size()),
                                                "topmenu_plugin.rco", "this file", holds}}));
    const QString time = TimeInASentence(copies[0]);
    // The copy's caption, then the file's: what the restore takes back.
    QVERIFY2(seen[0].rows[1].value(4).startsWith("1 caption differs from now (kept \u2192 now): Main Menu 1: \"") &&
                 seen[0].rows[1].value(4).endsWith("\" \u2192 \"Hi\""),
             qPrintable(seen[0].rows[1].value(4)));
    QCOMPARE(seen[1].kind, QStringLiteral("box"));
    QCOMPARE(seen[1].text, "Restore " + Native(path) + " to its copy " + time + "?\nWhat it holds: " +
                               seen[0].rows[1].value(4) + "\n\nIts current bytes are kept as a backup first.");
    QCOMPARE(seen[1].defaultButton, QStringLiteral("No"));

    QVERIFY(ReadAll(path) == fixture.bytes);
    for (int slot = 1; slot <= 20; ++slot)
        QCOMPARE(CaptionEdit(slot)->text(), QString::fromLatin1(fixture.texts[slot - 1]));
    const backups::BackupEntry kept = BackupHolding(WindowBackups(), "topmenu_plugin.rco", patched);
    QCOMPARE(BackupsOf(WindowBackups(), "topmenu_plugin.rco").size(), 2u);
    QCOMPARE(seen[2].text, Native(path) + " is restored to its copy " + time +
                               ".\nThe bytes it held are kept as " + Native(kept.path) + ".");

    // Loaded again: the next patch expects the restored strings, and is let through.
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());
    PatchSlot4(QStringLiteral("Yo"));
    Bytes expected = fixture.bytes;
    const auto& profile = ProfileFor(language);
    Put(expected, profile.places[3].offset, PatchedField("Yo", profile.places[3].limit));
    QVERIFY(ReadAll(path) == expected);
}

// The opening file restored: the Sound panel shows its sound as before the
// insertion, and the log says what was restored and where its bytes are kept.
void WindowBackupsTest::restoreOfTheOpeningFileShowsItsSoundAgain() {
    // Two sounds the panel draws: one in both copies of the file, and another.
    const Bytes original =
        InsertedOpening(OpeningFile(11), vagcodec::EncodeVag(MusicLikeSound(1.0, 11025), 11025, "ColdBoot.aif"));
    const auto opening = *folder / "opening_plugin.rco", sound = *folder / "new.vag";
    WriteAll(opening, original);
    WriteAll(sound, vagcodec::EncodeVag(MusicLikeSound(3.0, 22050), 22050, "new"));
    ChooseOpeningFile(opening);
    answers->Take();
#if QUIRNEL_SOUND
    const auto* waveform = Control<TWaveform>(QStringLiteral("waveform"));
    const auto shownBefore = waveform->Columns();
    QVERIFY(!shownBefore.empty());
#endif
    answers->ChooseFile(ToQString(sound));
    Click(QStringLiteral("insertButton"));
    answers->Take();
    const Bytes inserted = ReadAll(opening);
    QVERIFY(inserted != original);
#if QUIRNEL_SOUND
    QVERIFY(waveform->Columns() != shownBefore);
#endif
    const qsizetype linesBefore = LogLines().size();

    // The padded VAG file was kept as well, and is listed after the chosen file's copy.
    QCOMPARE(BackupsOf(WindowBackups(), "new.vag").size(), 1u);
    answers->PickRow(1, QStringLiteral("Restore"));
    answers->PressYes();
    Action("restoreAction")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].rows.size(), 4);
    QCOMPARE(seen[0].rows[0], Heading(Native(opening)));
    QCOMPARE(seen[0].rows[1].value(2), QStringLiteral("opening_plugin.rco"));
    QCOMPARE(seen[0].rows[2], Heading(Native(sound)));
    QCOMPARE(seen[0].rows[3].value(2), QStringLiteral("new.vag"));
    // Told apart by their sounds: the copy's, against the file's now.
    QCOMPARE(seen[0].rows[1].value(4),
             QStringLiteral("a sound of 1.003 s at 11025 Hz, not the sound now (3.002 s at 22050 Hz)"));
    QCOMPARE(seen[0].rows[3].value(4), QStringLiteral("a sound of 3.002 s at 22050 Hz, the same sound as now"));
    QVERIFY2(seen[1].text.endsWith("?\nWhat it holds: " + seen[0].rows[1].value(4) +
                                   "\n\nIts current bytes are kept as a backup first."),
             qPrintable(seen[1].text));

    QVERIFY(ReadAll(opening) == original);
    const backups::BackupEntry copy = BackupHolding(WindowBackups(), "opening_plugin.rco", original);
    const backups::BackupEntry kept = BackupHolding(WindowBackups(), "opening_plugin.rco", inserted);
    QCOMPARE(LogLines().mid(linesBefore),
             (QStringList{Native(opening) + " is restored to its copy " + TimeText(copy) + ".",
                          "The bytes it held are kept as " + Native(kept.path) + "."}));
#if QUIRNEL_SOUND
    QVERIFY(waveform->Columns() == shownBefore);
#endif
}

void WindowBackupsTest::cancelAndNoLeaveEveryFileAsItWas_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape in the list") << "escape";
    QTest::newRow("No to the question") << "no";
    QTest::newRow("Enter at the question") << "enter";
}

void WindowBackupsTest::cancelAndNoLeaveEveryFileAsItWas() {
    QFETCH(QString, answer);
    LoadedMenuFile(Language::English);
    PatchSlot4(QStringLiteral("Hi"));
    const auto opening = *folder / "opening_plugin.rco";
    WriteAll(opening, OpeningFile(13));
    backups::Keep(WindowBackups(), opening, OpeningFile(14), Minute(1));
    ChooseOpeningFile(opening);
    answers->Take();
    const Folder filesBefore = Snapshot(folder->path()), backupsBefore = Snapshot(WindowBackups());
    const QStringList editsBefore = EditTexts(), logBefore = LogLines();

    if (answer == "cancel") answers->PickRow(3, QStringLiteral("Cancel"));
    if (answer == "escape") answers->PressKeys({Qt::Key_Down, Qt::Key_Escape});
    if (answer == "no") {
        answers->PickRow(3, QStringLiteral("Restore"));
        answers->PressNo();
    }
    if (answer == "enter") {
        answers->PressKeys({Qt::Key_Down, Qt::Key_Return});
        answers->PressKey(Qt::Key_Return);
    }
    Action("restoreAction")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), answer == "no" || answer == "enter" ? 2 : 1);
    QCOMPARE(seen[0].rows.size(), 4);  // two headings, two copies: Down passes over the heading
    QCOMPARE(seen[0].rows[3].value(2), QStringLiteral("opening_plugin.rco"));
    if (seen.size() == 2) QVERIFY2(seen[1].text.startsWith("Restore " + Native(opening)), qPrintable(seen[1].text));

    QCOMPARE(Snapshot(folder->path()), filesBefore);
    QCOMPARE(Snapshot(WindowBackups()), backupsBefore);
    QCOMPARE(EditTexts(), editsBefore);
    QCOMPARE(LogLines(), logBefore);
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());
}

// An earlier ColdBoot.vag that an extraction replaced is listed under its
// own name and goes back to its own path; the log says so.
void WindowBackupsTest::coldBootVagGoesBackToItsOwnFile() {
    const auto opening = *folder / "opening_plugin.rco", coldBoot = *folder / "ColdBoot.vag";
    WriteAll(opening, OpeningFile(60));
    const Bytes earlier = VagSound(600, 61);
    WriteAll(coldBoot, earlier);
    ChooseOpeningFile(opening);
    answers->Take();
    Click(QStringLiteral("extractButton"));
    const Bytes extracted = ReadAll(coldBoot);
    QVERIFY(extracted != earlier);
    const qsizetype linesBefore = LogLines().size();

    answers->PickRow(1, QStringLiteral("Restore"));
    answers->PressYes();
    Action("restoreAction")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].rows.size(), 2);
    QCOMPARE(seen[0].selectedRow, -1);
    QCOMPARE(seen[0].rows[0], Heading(Native(coldBoot)));
    QCOMPARE(seen[0].rows[1].value(2), QStringLiteral("ColdBoot.vag"));
    QCOMPARE(seen[0].rows[1].value(3), Native(folder->path()));
    QVERIFY2(seen[1].text.startsWith("Restore " + Native(coldBoot) + " to its copy kept "), qPrintable(seen[1].text));
    QVERIFY(ReadAll(coldBoot) == earlier);
    QVERIFY(ReadAll(opening) == OpeningFile(60));
    const backups::BackupEntry kept = BackupHolding(WindowBackups(), "ColdBoot.vag", extracted);
    const QStringList lines = LogLines().mid(linesBefore);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(Native(coldBoot) + " is restored to its copy kept "), qPrintable(lines[0]));
    QCOMPARE(lines[1], "The bytes it held are kept as " + Native(kept.path) + ".");
}

// A copy in the backups folder, chosen as the file to change, is refused
// before anything is written: as the menu file, as the opening file.
void WindowBackupsTest::aCopyChosenAsTheFileToChangeIsRefused() {
    const MenuFixture fixture = LoadedMenuFile(Language::English);
    PatchSlot4(QStringLiteral("Hi"));
    const backups::BackupEntry menuCopy = BackupHolding(WindowBackups(), "topmenu_plugin.rco", fixture.bytes);
    const auto opening = *folder / "opening_plugin.rco";
    WriteAll(opening, OpeningFile(62));
    const auto openingCopy = backups::Keep(WindowBackups(), opening, OpeningFile(63)).path;
    const auto refusal = [&](const std::filesystem::path& original) {
        return " is a copy kept in the backups folder \"" + Native(WindowBackups()) +
               "\", which is never changed. Its original is \"" + Native(original) + "\".";
    };
    const Folder backupsBefore = Snapshot(WindowBackups());

    LoadMenuFile(menuCopy.path);
    answers->Take();
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].icon, QMessageBox::Critical);
    QCOMPARE(seen[0].text, "Nothing was written: \"" + Native(menuCopy.path) + "\"" +
                               refusal(*folder / "topmenu_plugin.rco"));

    ChooseOpeningFile(openingCopy);
    answers->Take();
    for (const char* button : {"extractButton", "insertButton"}) {
        if (QString::fromLatin1(button) == "insertButton") answers->ChooseFile(ToQString(*folder / "new.vag"));
        WriteAll(*folder / "new.vag", VagSound(1000, 64));
        answers->PressOk();
        Click(QString::fromLatin1(button));
        seen = answers->Take();
        QCOMPARE(seen.back().icon, QMessageBox::Critical);
        QVERIFY2(seen.back().text.endsWith(refusal(opening)), qPrintable(seen.back().text));
        QVERIFY(ReadAll(*folder / "new.vag") == VagSound(1000, 64));
    }
    QCOMPARE(Snapshot(WindowBackups()), backupsBefore);
    QVERIFY(ReadAll(opening) == OpeningFile(62));
}

// A file that another holder has open is not restored: the error box says
// why, and neither it nor the backups folder changes.
void WindowBackupsTest::restoreOfAFileHeldElsewhereChangesNothing() {
    LoadedMenuFile(Language::English);
    const Bytes patched = PatchSlot4(QStringLiteral("Hi"));
    const auto path = *folder / "topmenu_plugin.rco";
    const Folder backupsBefore = Snapshot(WindowBackups());
    const QStringList editsBefore = EditTexts();
    fileio::File held = fileio::File::Open(path, fileio::OpenMode::ReadWrite);
    QString refusal;
    try {
        backups::RestoreFromBackup(path, BackupsOf(WindowBackups(), "topmenu_plugin.rco")[0].path, WindowBackups());
    } catch (const fileio::FileError& error) {
        refusal = QString::fromUtf8(error.what());
    }
    QVERIFY(!refusal.isEmpty());

    answers->PickRow(1, QStringLiteral("Restore"));
    answers->PressYes();
    answers->PressOk();
    Action("restoreAction")->trigger();
    held.Close();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[2].icon, QMessageBox::Critical);
    QCOMPARE(seen[2].text, refusal + ".");
    QVERIFY(ReadAll(path) == patched);
    QCOMPARE(Snapshot(WindowBackups()), backupsBefore);
    QCOMPARE(EditTexts(), editsBefore);
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());
}
