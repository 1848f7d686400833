// The window's way back, driven as a user drives it: the backups of the
// chosen files listed, one restored through the File menu and its dialog,
// the backups folder shown, and a patch of a file that is no longer as it
// was loaded. On synthetic files; the backups go to the tests' own folder.
#include "WindowBackupsTest.h"

namespace {

// What the folder opener was asked to open, and what it answers.
QList<QUrl> openedFolders;
bool folderOpens = true;

}  // namespace

void WindowBackupsTest::initTestCase() {
    StartApplication();
    // No file manager starts during the tests.
    SetFolderOpenerForTests([](const QUrl& folder) {
        openedFolders << folder;
        return folderOpens;
    });
}

// Each test starts with an empty backups folder.
void WindowBackupsTest::init() {
    RemoveTree(WindowBackups());
    openedFolders.clear();
    folderOpens = true;
    OpenWindow();
}

void WindowBackupsTest::cleanup() { CloseWindow(); }

MenuFixture WindowBackupsTest::LoadedMenuFile(Language language) {
    const MenuFixture fixture = FullMenuFile(ProfileFor(language));
    WriteAll(*folder / "topmenu_plugin.rco", fixture.bytes);
    Click(language == Language::English ? QStringLiteral("englishButton") : QStringLiteral("germanButton"));
    LoadMenuFile(*folder / "topmenu_plugin.rco");
    answers->Take();
    return fixture;
}

Bytes WindowBackupsTest::PatchSlot4(const QString& text) {
    ReplaceText(CaptionEdit(4), text);
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    const QString path = ToQString(*folder / "topmenu_plugin.rco");
    const QList<Seen> boxes = answers->Take();
    if (boxes.value(0).text != path + " patched!")
        QTest::qFail(qPrintable("no patch: " + boxes.value(0).text), __FILE__, __LINE__);
    return ReadAll(*folder / "topmenu_plugin.rco");
}

QStringList WindowBackupsTest::EditTexts() const {
    QStringList texts;
    for (int slot = 1; slot <= 20; ++slot) texts << CaptionEdit(slot)->text();
    return texts;
}

// Both entries sit in File, after a separator and before Quit, each with a
// letter of its own there: Alt+F, then that letter, runs it.
void WindowBackupsTest::fileMenuOffersTheWayBackByKeys() {
    const QList<QAction*> entries = Control<QMenu>(QStringLiteral("fileMenu"))->actions();
    const qsizetype quit = entries.indexOf(Action("quitAction"));
    QVERIFY(quit >= 4);
    QCOMPARE(entries[quit - 4]->isSeparator(), true);
    QCOMPARE(entries[quit - 3], Action("restoreAction"));
    QCOMPARE(entries[quit - 2], Action("showBackupsFolderAction"));
    QCOMPARE(entries[quit - 1]->isSeparator(), true);
    QCOMPARE(Action("restoreAction")->text().remove(u'&'), QStringLiteral("Restore from Backup..."));
    QCOMPARE(Action("showBackupsFolderAction")->text().remove(u'&'), QStringLiteral("Show Backups Folder"));
    QSet<QChar> letters;
    for (QAction* entry : entries) {
        if (entry->isSeparator()) continue;
        const qsizetype at = entry->text().indexOf(u'&');
        QVERIFY2(at >= 0 && at + 1 < entry->text().size(), qPrintable(entry->text()));
        const QChar letter = entry->text()[at + 1].toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(entry->text()));
        letters << letter;
    }

    const auto runByKeys = [this](QChar letter) {
        QTest::keyClick(mainWindow, Qt::Key_F, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup == Control<QMenu>(QStringLiteral("fileMenu")));
        QTest::keyClick(popup, letter.toLower().toLatin1());
    };
    const auto letterOf = [this](const char* name) {
        const QString text = Action(name)->text();
        return text[text.indexOf(u'&') + 1];
    };
    answers->PressOk();
    runByKeys(letterOf("restoreAction"));
    const QList<Seen> boxes = answers->Take();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Choose a file first")), qPrintable(boxes[0].text));
    QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == mainWindow; }));
    runByKeys(letterOf("showBackupsFolderAction"));
    QCOMPARE(openedFolders, QList<QUrl>{QUrl::fromLocalFile(ToQString(WindowBackups()))});
}

// Without a chosen file there is nothing to list; a chosen file without a
// backup has none. Each says so in a box, and no list opens.
void WindowBackupsTest::restoreNeedsAChosenFileWithABackup() {
    answers->PressOk();
    Action("restoreAction")->trigger();
    Seen box = answers->Take().value(0);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.text, QStringLiteral("Choose a file first: the backups listed are those of the topmenu_plugin.rco "
                                      "and the opening_plugin.rco chosen in the window."));

    // Backups of other files are none of the chosen file's.
    const auto opening = *folder / "opening_plugin.rco";
    WriteAll(opening, OpeningFile(1));
    backups::Keep(WindowBackups(), *folder / "topmenu_plugin.rco", Pattern(100, 3));
    ChooseOpeningFile(opening);
    answers->Take();
    answers->PressOk();
    Action("restoreAction")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].kind, QStringLiteral("box"));
    QCOMPARE(seen[0].text,
             QStringLiteral("There is no backup of opening_plugin.rco in ") + Native(WindowBackups()) + ".");
    QVERIFY(ReadAll(opening) == OpeningFile(1));
}

void WindowBackupsTest::patchOfAFileChangedSinceItsLoadWaitsForANewLoad_data() {
    QTest::addColumn<QList<int>>("slotsChanged");
    QTest::addColumn<QString>("changed");
    QTest::newRow("one slot") << QList<int>{3} << "the text of slot 3 is";
    QTest::newRow("three slots") << QList<int>{1, 7, 20} << "the texts of slots 1, 7 and 20 are";
}

// Captions changed behind the window's back: the patch writes nothing, says
// which changed and to load the file again, and waits for that load.
void WindowBackupsTest::patchOfAFileChangedSinceItsLoadWaitsForANewLoad() {
    QFETCH(QList<int>, slotsChanged);
    QFETCH(QString, changed);
    const auto& english = ProfileFor(Language::English);
    const MenuFixture fixture = LoadedMenuFile(Language::English);
    const auto path = *folder / "topmenu_plugin.rco";
    // Other captions of the edition, each filling its place.
    Bytes behindTheBack = fixture.bytes;
    for (int slot : slotsChanged)
        Put(behindTheBack, english.places[slot - 1].offset,
            Utf16Field(std::u16string(static_cast<std::size_t>(english.places[slot - 1].limit), u'z')));
    WriteAll(path, behindTheBack);

    ReplaceText(CaptionEdit(4), QStringLiteral("Hi"));
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].icon, QMessageBox::Warning);
    QCOMPARE(seen[0].text, "Nothing was written: \"" + ToQString(path) + "\" has changed since it was loaded: " +
                               changed + " no longer as loaded.\n\n"
                               "Load the file again to see what it holds now, then patch it.");
    QVERIFY(ReadAll(path) == behindTheBack);
    QVERIFY(BackupNames(WindowBackups()).empty());
    QVERIFY(!Control(QStringLiteral("patchButton"))->isEnabled());
    QVERIFY(!Action("patchAction")->isEnabled());
    QCOMPARE(CaptionEdit(4)->text(), QStringLiteral("Hi"));

    // Loaded again, once the user agrees to drop the edit, the edits show
    // what the file holds, and the patch works.
    answers->ChooseFile(ToQString(path));
    answers->PressYes();
    Click(QStringLiteral("openMenuButton"));
    answers->Take();
    for (int slot : slotsChanged) QCOMPARE(CaptionEdit(slot)->text(), QString(english.places[slot - 1].limit, u'z'));
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());
    PatchSlot4(QStringLiteral("Hi"));
    QVERIFY(BackupHolding(WindowBackups(), "topmenu_plugin.rco", behindTheBack).size == behindTheBack.size());
}

void WindowBackupsTest::showBackupsFolderAsksTheOpenerForIt_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("opens");
    QTest::newRow("no folder yet") << false << true;
    QTest::newRow("folder with a backup") << true << true;
    QTest::newRow("nothing opens it") << true << false;
}

// The folder is made when missing, and asked for as a file URL.
void WindowBackupsTest::showBackupsFolderAsksTheOpenerForIt() {
    QFETCH(bool, folderExists);
    QFETCH(bool, opens);
    if (folderExists) backups::Keep(WindowBackups(), *folder / "topmenu_plugin.rco", Pattern(10, 31));
    QCOMPARE(std::filesystem::exists(WindowBackups()), folderExists);
    const Folder before = folderExists ? Snapshot(WindowBackups()) : Folder{};
    folderOpens = opens;
    if (!opens) answers->PressOk();

    Action("showBackupsFolderAction")->trigger();
    QCOMPARE(openedFolders, QList<QUrl>{QUrl::fromLocalFile(ToQString(WindowBackups()))});
    QVERIFY(openedFolders[0].isLocalFile());
    QVERIFY(std::filesystem::is_directory(WindowBackups()));
    QCOMPARE(Snapshot(WindowBackups()), before);
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), opens ? 0 : 1);
    if (!opens) {
        QCOMPARE(seen[0].icon, QMessageBox::Critical);
        // With the system's separators, though Qt names the folder with '/' on Windows too.
        QCOMPARE(seen[0].text, "The backups folder \"" + QDir::toNativeSeparators(ToQString(WindowBackups())) +
                                   "\" is not shown: no file manager opened it.");
    }
}

// Start-up makes no list of backups; one is made when asked for, and gone
// once it has closed.
void WindowBackupsTest::noRestoreDialogUntilOneIsAskedFor() {
    QVERIFY(mainWindow->findChildren<QTreeWidget*>().isEmpty());
    QVERIFY(!mainWindow->findChild<QDialog*>(QStringLiteral("RestoreDialog")));
    const auto path = *folder / "topmenu_plugin.rco";
    backups::Keep(WindowBackups(), path, Pattern(10, 41));
    LoadedMenuFile(Language::English);
    bool madeThen = false;
    answers->Answer([&](QWidget* dialog) {
        madeThen = mainWindow->findChild<QDialog*>(QStringLiteral("RestoreDialog")) == dialog;
        dialog->close();
    });
    Action("restoreAction")->trigger();
    QCOMPARE(answers->Take().size(), 1);
    QVERIFY(madeThen);
    QVERIFY(mainWindow->findChildren<QTreeWidget*>().isEmpty());
}

QTEST_MAIN(WindowBackupsTest)
