// The restore dialog's list of backups: what it lists, how, and which row it
// preselects; keys that pick a row; copies it asks about before restoring.
#include "WindowBackupsTest.h"

// The backups of both chosen files, each under its heading, the most recently
// kept first, then those of VAG files beside them, each going back to its own
// file: each row with when it was kept (the first of its file marked), its
// size, its file, where it came from and, in full, what it holds.
void WindowBackupsTest::dialogListsTheChosenFilesBackupsNewestFirst() {
    const auto menu = *folder / "topmenu_plugin.rco", opening = *folder / "opening_plugin.rco";
    const Bytes english = FullMenuFile(ProfileFor(Language::English)).bytes;
    const Bytes german = FullMenuFile(ProfileFor(Language::German)).bytes;
    const auto backupsFolder = WindowBackups();
    backups::Keep(backupsFolder, menu, english, Minute(1));
    backups::Keep(backupsFolder, opening, OpeningFile(4), Minute(2));
    backups::Keep(backupsFolder, opening, OpeningFile(5, 1000), Minute(3));
    backups::Keep(backupsFolder, menu, german, Minute(4));
    backups::Keep(backupsFolder, menu, Pattern(300, 6), Minute(4));  // the second copy of that second
    backups::Keep(backupsFolder, *folder / "ColdBoot.vag", VagSound(600, 7), Minute(5));
    backups::Keep(backupsFolder, *folder / "new.vag", VagSound(700, 8), Minute(6));
    WriteAll(opening, OpeningFile(9));
    const MenuFixture loaded = LoadedMenuFile(Language::English);
    ChooseOpeningFile(opening);
    answers->Take();
    const Folder filesBefore = Snapshot(folder->path()), backupsBefore = Snapshot(backupsFolder);

    // What a copy holds wraps in its row, whole: the row of the longest is
    // lines high, and no text is cut short.
    int linesOfTheLongest = 0;
    answers->Answer([&](QWidget* window) {
        auto* list = window->findChild<QTreeWidget*>();
        QTreeWidgetItem* longest = list->topLevelItem(5);
        if (list->textElideMode() == Qt::ElideNone && list->wordWrap())
            linesOfTheLongest = list->visualItemRect(longest).height() / list->fontMetrics().lineSpacing();
        window->close();
    });
    Action("restoreAction")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    QVERIFY2(linesOfTheLongest >= 2, qPrintable(QString::number(linesOfTheLongest)));
    const Seen& dialog = seen[0];
    QCOMPARE(dialog.kind, QStringLiteral("TRestoreDialog"));
    QCOMPARE(dialog.title, QStringLiteral("Restore from Backup"));
    const auto menuCopies = BackupsOf(backupsFolder, "topmenu_plugin.rco");
    const auto openingCopies = BackupsOf(backupsFolder, "opening_plugin.rco");
    QCOMPARE(menuCopies.size(), 3u);
    QCOMPARE(openingCopies.size(), 2u);
    const QString here = QStringLiteral("this file"), vagFolder = Native(folder->path()), first = "\nfirst kept";
    const auto newVag = BackupsOf(backupsFolder, "new.vag").at(0), coldBoot = BackupsOf(backupsFolder, "ColdBoot.vag").at(0);
    const QList<QStringList> expected{
        Heading(Native(menu)),
        {TimeText(menuCopies[0]), "300 bytes", "topmenu_plugin.rco", here,
         "not a menu file of the English edition: its strings do not fill the places of its captions"},
        {TimeText(menuCopies[1]), "25000 bytes", "topmenu_plugin.rco", here,
         "a menu file of the German edition, not of the English one"},
        {TimeText(menuCopies[2]) + first, "25000 bytes", "topmenu_plugin.rco", here, "the same captions as now"},
        Heading(Native(opening)),
        {TimeText(openingCopies[0]), "1000 bytes", "opening_plugin.rco", here,
         "not an opening_plugin.rco as expected: " + QString::fromStdString(startsound::Describe(
                                                         startsound::CheckOpening(OpeningFile(5, 1000))))},
        {TimeText(openingCopies[1]) + first, "254344 bytes", "opening_plugin.rco", here,
         "no sound with a sample rate that can be played"},
        Heading(Native(*folder / "new.vag")),
        {TimeText(newVag) + first, "700 bytes", "new.vag", vagFolder, Holds(newVag, *folder / "new.vag")},
        Heading(Native(*folder / "ColdBoot.vag")),
        {TimeText(coldBoot) + first, "600 bytes", "ColdBoot.vag", vagFolder, Holds(coldBoot, *folder / "ColdBoot.vag")},
    };
    QCOMPARE(dialog.rows, expected);
    // A copy whose file is gone says so.
    QVERIFY2(Holds(newVag, *folder / "new.vag").contains("; the file cannot be read now: "),
             qPrintable(Holds(newVag, *folder / "new.vag")));
    // The second copy named in one second shows the time alone.
    QVERIFY(menuCopies[0].number == 2 && TimeText(menuCopies[0]) == TimeText(menuCopies[1]));
    QCOMPARE(dialog.selectedRow, 1);
    QCOMPARE(dialog.defaultButton, QStringLiteral("Restore"));
    QCOMPARE(dialog.enabledButtons.size(), 2);
    QVERIFY(dialog.enabledButtons.contains("Restore") && dialog.enabledButtons.contains("Cancel"));
    QVERIFY2(dialog.text.contains(Native(backupsFolder)), qPrintable(dialog.text));
    QCOMPARE(Snapshot(folder->path()), filesBefore);
    QCOMPARE(Snapshot(backupsFolder), backupsBefore);
    QCOMPARE(EditTexts().value(0), QString::fromLatin1(loaded.texts[0]));
}

// Arrows pick the row, Enter restores it (after the question); with no row
// selected, Restore is off and Enter does nothing.
void WindowBackupsTest::keysPickTheRowAndRestoreNeedsOne() {
    const auto path = *folder / "topmenu_plugin.rco";
    // Three menu files of the edition, which differ before the first string.
    std::vector<Bytes> copies;
    for (unsigned n = 0; n < 3; ++n) {
        copies.push_back(FullMenuFile(ProfileFor(Language::English)).bytes);
        Put(copies.back(), 100, Pattern(16, 21 + n));
        backups::Keep(WindowBackups(), path, copies.back(), Minute(static_cast<int>(n)));
    }
    LoadedMenuFile(Language::English);
    const Bytes current = ReadAll(path);

    // Ctrl+Space takes the selection off the row: Restore is off, not the
    // default, and Enter leaves the dialog open; Escape closes it.
    QString defaultAfter = "?";
    bool restoreEnabledAfter = true, openAfterEnter = false;
    answers->Answer([&](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        defaultAfter.clear();
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault()) defaultAfter = button->text();
            if (button->text().remove(u'&') == "Restore") restoreEnabledAfter = button->isEnabled();
        }
        QTest::keyClick(list, Qt::Key_Return);
        openAfterEnter = dialog->isVisible();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    Action("restoreAction")->trigger();
    QCOMPARE(answers->Take().size(), 1);
    QCOMPARE(defaultAfter, QString());
    QVERIFY(!restoreEnabledAfter);
    QVERIFY(openAfterEnter);
    QVERIFY(ReadAll(path) == current);

    // Down from the newest picks the one before it.
    answers->PressKeys({Qt::Key_Down, Qt::Key_Return});
    answers->PressYes();
    answers->PressOk();
    Action("restoreAction")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].rows.size(), 4);
    QVERIFY(ReadAll(path) == copies[1]);
    QVERIFY(BackupHolding(WindowBackups(), "topmenu_plugin.rco", current).size == current.size());
    QVERIFY2(seen[2].text.startsWith(Native(path) + " is restored to its copy " +
                                     TimeInASentence(BackupHolding(WindowBackups(), "topmenu_plugin.rco", copies[1])) + "."),
             qPrintable(seen[2].text));
}

// The reported case: a German file loaded, and a newer copy of an English
// topmenu_plugin.rco from another folder in the backups. That copy is listed
// apart, marked, and never preselected; restoring it asks first, naming both
// paths and both editions, and Enter there answers No.
void WindowBackupsTest::aCopyFromAnotherFolderIsApartAndAsked() {
    const auto elsewhere = *folder / "other" / "topmenu_plugin.rco";
    const Bytes english = FullMenuFile(ProfileFor(Language::English)).bytes;
    backups::Keep(WindowBackups(), elsewhere, english, Minute(5));
    const MenuFixture german = LoadedMenuFile(Language::German);
    const auto path = *folder / "topmenu_plugin.rco";

    // No copy of this file yet: nothing is preselected, and Enter restores nothing.
    answers->PressKeys({Qt::Key_Return, Qt::Key_Escape});
    Action("restoreAction")->trigger();
    QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].rows.size(), 2);
    QCOMPARE(seen[0].selectedRow, -1);
    QCOMPARE(seen[0].rows[0], Heading("Other folder: " + Native(elsewhere.parent_path())));
    QCOMPARE(seen[0].rows[1].value(3), "other folder: " + Native(elsewhere.parent_path()));
    QVERIFY(ReadAll(path) == german.bytes);

    // With a copy of its own, that one comes first and is preselected.
    const Bytes patched = PatchSlot4(QStringLiteral("Hi"));
    answers->PressKeys({Qt::Key_Down, Qt::Key_Return});
    answers->PressKey(Qt::Key_Return);
    Action("restoreAction")->trigger();
    seen = answers->Take();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].selectedRow, 1);
    QCOMPARE(seen[0].rows.size(), 4);
    QCOMPARE(seen[0].rows[0], Heading(Native(path)));
    QCOMPARE(seen[0].rows[1].value(3), QStringLiteral("this file"));
    QCOMPARE(seen[0].rows[2], Heading("Other folder: " + Native(elsewhere.parent_path())));
    QCOMPARE(seen[0].rows[3].value(3), "other folder: " + Native(elsewhere.parent_path()));
    const Seen& question = seen[1];
    QCOMPARE(question.defaultButton, QStringLiteral("No"));
    QVERIFY2(question.text.startsWith("This copy came from " + Native(elsewhere) + ", not from " + Native(path) +
                                      ".\n\nThis copy is a menu file of the English edition; " + Native(path) +
                                      " is loaded as the German edition.\n\nRestore " + Native(path)),
             qPrintable(question.text));
    QVERIFY(ReadAll(path) == patched);

    // Yes writes it, as asked; the reload as German then fails, as warned.
    answers->PressKeys({Qt::Key_Down, Qt::Key_Return});
    answers->PressYes();
    answers->PressOk();
    answers->PressOk();
    Action("restoreAction")->trigger();
    seen = answers->Take();
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[3].icon, QMessageBox::Critical);
    QVERIFY(ReadAll(path) == english);
}

// After A -> B -> C, a restore of A, and a patch to D, the copy preselected
// is A: the bytes the file held just before its last change, however long
// ago that content was first kept.
void WindowBackupsTest::theBytesBeforeTheLastChangeArePreselected() {
    const MenuFixture a = LoadedMenuFile(Language::English);
    const auto path = *folder / "topmenu_plugin.rco";
    PatchSlot4(QStringLiteral("B"));
    PatchSlot4(QStringLiteral("C"));
    // Back to A: its copy is the older of the two, below the file's heading.
    answers->PickRow(2, QStringLiteral("Restore"));
    answers->PressYes();
    answers->PressOk();
    Action("restoreAction")->trigger();
    QCOMPARE(answers->Take().size(), 3);
    QVERIFY(ReadAll(path) == a.bytes);
    PatchSlot4(QStringLiteral("D"));
    QCOMPARE(BackupsOf(WindowBackups(), "topmenu_plugin.rco").size(), 3u);

    // Enter and Yes take the preselected copy: A again.
    answers->PressKeys({Qt::Key_Return});
    answers->PressYes();
    answers->PressOk();
    Action("restoreAction")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].selectedRow, 1);
    QVERIFY(seen[0].rows[1].value(0).endsWith("\nfirst kept"));  // A: the file as it was before any change
    QVERIFY(ReadAll(path) == a.bytes);
}

// A copy of the file's name whose record cannot be read may be its newest:
// nothing is preselected, the line above the list names it and its row says
// why. Restoring it asks first, naming it unchecked: Enter answers No, and
// Yes, reached by Tab, writes it.
void WindowBackupsTest::aCopyWhoseRecordCannotBeReadIsNotPreselectedAndAskedAsUnchecked() {
    const MenuFixture fixture = LoadedMenuFile(Language::English);
    const auto path = *folder / "topmenu_plugin.rco";
    const Bytes patched = PatchSlot4(QStringLiteral("Hi"));
    Bytes older = fixture.bytes;
    const auto& english = ProfileFor(Language::English);
    Put(older, english.places[3].offset, PatchedField("Old", english.places[3].limit));
    const auto copy = WindowBackups() / backups::BackupName("topmenu_plugin.rco", {2026, 1, 2, 3, 4, 5});
    WriteAll(copy, older);
    WriteAll(backups::RecordPath(copy), {'x', '\n'});
    const auto listed = BackupsOf(WindowBackups(), "topmenu_plugin.rco");
    const auto unreadable = std::ranges::find(listed, copy, &backups::BackupEntry::path);
    QVERIFY(unreadable != listed.end() && !unreadable->recordProblem.empty());
    const backups::BackupEntry own = BackupHolding(WindowBackups(), "topmenu_plugin.rco", fixture.bytes);

    // Down from the first row, current but not selected, passes over the heading.
    answers->PressKeys({Qt::Key_Down, Qt::Key_Return});
    answers->PressKey(Qt::Key_Return);
    Action("restoreAction")->trigger();
    QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].selectedRow, -1);
    QCOMPARE(seen[0].rows,
             (QList<QStringList>{Heading(Native(path)),
                                 {TimeText(own) + "\nfirst kept", "25000 bytes", "topmenu_plugin.rco", "this file",
                                  Holds(own, path, Language::English)},
                                 Heading("Origin unknown"),
                                 {TimeText(*unreadable), "25000 bytes", "topmenu_plugin.rco", "its record cannot be read",
                                  "1 caption differs from now (kept \u2192 now): Main Menu 1: \"Old\" \u2192 \"Hi\""}}));
    QVERIFY2(seen[0].text.endsWith("Nothing is preselected: the copy " + TimeText(*unreadable) +
                                   " of topmenu_plugin.rco may be the newest, but its record cannot be read."),
             qPrintable(seen[0].text));
    QCOMPARE(seen[1].defaultButton, QStringLiteral("No"));
    QVERIFY2(seen[1].text.startsWith("This copy is unchecked: its record cannot be read (its record is damaged)") &&
                 seen[1].text.contains("\n\nRestore " + Native(path) + " to its unchecked copy " +
                                       TimeInASentence(*unreadable) + "?\nWhat it holds: 1 caption differs"),
             qPrintable(seen[1].text));
    QVERIFY(ReadAll(path) == patched);

    answers->PressKeys({Qt::Key_Down, Qt::Key_Return});
    answers->PressKeys({Qt::Key_Tab, Qt::Key_Space});  // from No to Yes, and press it
    answers->PressOk();
    Action("restoreAction")->trigger();
    seen = answers->Take();
    QCOMPARE(seen.size(), 3);
    QVERIFY(ReadAll(path) == older);
    QCOMPARE(CaptionEdit(4)->text(), QStringLiteral("Old"));
}
