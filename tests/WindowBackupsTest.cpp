// The window's way back, driven as a user drives it: the backups of the
// chosen files listed, one restored through the File menu and its dialog,
// the backups folder shown, and a patch of a file that is no longer as it
// was loaded. On synthetic files; the backups go to the tests' own folder.
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <ctime>

#include "app/BackupsFolder.h"
#if QUIRNEL_SOUND
#include "app/SoundPanel.h"
#endif
#include "backups/Backups.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/FormSession.h"
#include "support/MusicLikeSound.h"
#include "vagcodec/VagCodec.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

namespace {

// A moment some minutes after a fixed one, for copies made at known times.
std::chrono::system_clock::time_point Minute(int minute) {
    return std::chrono::system_clock::from_time_t(std::time_t{1767225600} + 60 * minute);
}

// A backup's date and time as a user reads it: "2026-01-02 03:04:05", and
// " (2)" for the second copy of that second.
QString TimeText(const backups::BackupEntry& entry) {
    const backups::BackupTime& t = entry.time;
    const QString text = QStringLiteral("%1-%2-%3 %4:%5:%6")
                             .arg(t.year, 4, 10, QLatin1Char('0'))
                             .arg(t.month, 2, 10, QLatin1Char('0'))
                             .arg(t.day, 2, 10, QLatin1Char('0'))
                             .arg(t.hour, 2, 10, QLatin1Char('0'))
                             .arg(t.minute, 2, 10, QLatin1Char('0'))
                             .arg(t.second, 2, 10, QLatin1Char('0'));
    return entry.number > 1 ? text + QStringLiteral(" (%1)").arg(entry.number) : text;
}

std::vector<backups::BackupEntry> BackupsOf(const std::filesystem::path& folder, const char* name) {
    return backups::ListBackups(folder, name);
}

// The entry of the backup holding exactly these bytes; a failure when none does.
backups::BackupEntry BackupHolding(const std::filesystem::path& folder, const char* name, const Bytes& bytes) {
    for (const backups::BackupEntry& entry : BackupsOf(folder, name))
        if (ReadAll(entry.path) == bytes) return entry;
    QTest::qFail(qPrintable(QStringLiteral("no backup of %1 holds these bytes").arg(QLatin1String(name))), __FILE__,
                 __LINE__);
    return {};
}

// What the folder opener was asked to open, and what it answers.
QList<QUrl> openedFolders;
bool folderOpens = true;

}  // namespace

class WindowBackupsTest : public QObject, private FormSession {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileMenuOffersTheWayBackByKeys();
    void restoreNeedsAChosenFileWithABackup();
    void dialogListsTheChosenFilesBackupsNewestFirst();
    void restoreRoundTripOfAPatchedMenuFile_data();
    void restoreRoundTripOfAPatchedMenuFile();
    void restoreOfTheOpeningFileShowsItsSoundAgain();
    void cancelAndNoLeaveEveryFileAsItWas_data();
    void cancelAndNoLeaveEveryFileAsItWas();
    void keysPickTheRowAndRestoreNeedsOne();
    void restoreOfAFileHeldElsewhereChangesNothing();
    void patchOfAFileChangedSinceItsLoadWaitsForANewLoad_data();
    void patchOfAFileChangedSinceItsLoadWaitsForANewLoad();
    void showBackupsFolderAsksTheOpenerForIt_data();
    void showBackupsFolderAsksTheOpenerForIt();
    void noRestoreDialogUntilOneIsAskedFor();

private:
    QAction* Action(const char* name) const { return Control<QAction>(QString::fromLatin1(name)); }
    // A menu file of the edition, loaded: its bytes and texts as written.
    MenuFixture LoadedMenuFile(Language language);
    // Edits slot 4 and patches: the file's bytes as the patch left them.
    Bytes PatchSlot4(const QString& text);
    QStringList EditTexts() const;
};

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
    OpenForm();
}

void WindowBackupsTest::cleanup() { CloseForm(); }

MenuFixture WindowBackupsTest::LoadedMenuFile(Language language) {
    const MenuFixture fixture = FullMenuFile(ProfileFor(language));
    WriteAll(*folder / "topmenu_plugin.rco", fixture.bytes);
    Click(language == Language::English ? QStringLiteral("rEnglish") : QStringLiteral("rGerman"));
    LoadMenuFile(*folder / "topmenu_plugin.rco");
    answers->Take();
    return fixture;
}

Bytes WindowBackupsTest::PatchSlot4(const QString& text) {
    ReplaceText(Edit(4), text);
    answers->PressOk();
    Click(QStringLiteral("SpeedButton2"));
    const QString path = ToQString(*folder / "topmenu_plugin.rco");
    const QList<Seen> boxes = answers->Take();
    if (boxes.value(0).text != path + " patched!")
        QTest::qFail(qPrintable("no patch: " + boxes.value(0).text), __FILE__, __LINE__);
    return ReadAll(*folder / "topmenu_plugin.rco");
}

QStringList WindowBackupsTest::EditTexts() const {
    QStringList texts;
    for (int slot = 1; slot <= 20; ++slot) texts << Edit(slot)->text();
    return texts;
}

// Both entries sit in File, after a separator and before Quit, each with a
// letter of its own there: Alt+F, then that letter, runs it.
void WindowBackupsTest::fileMenuOffersTheWayBackByKeys() {
    const QList<QAction*> entries = Control<QMenu>(QStringLiteral("mFile"))->actions();
    const qsizetype quit = entries.indexOf(Action("aQuit"));
    QVERIFY(quit >= 4);
    QCOMPARE(entries[quit - 4]->isSeparator(), true);
    QCOMPARE(entries[quit - 3], Action("aRestoreFromBackup"));
    QCOMPARE(entries[quit - 2], Action("aShowBackupsFolder"));
    QCOMPARE(entries[quit - 1]->isSeparator(), true);
    QCOMPARE(Action("aRestoreFromBackup")->text().remove(u'&'), QStringLiteral("Restore from Backup..."));
    QCOMPARE(Action("aShowBackupsFolder")->text().remove(u'&'), QStringLiteral("Show Backups Folder"));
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
        QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup == Control<QMenu>(QStringLiteral("mFile")));
        QTest::keyClick(popup, letter.toLower().toLatin1());
    };
    const auto letterOf = [this](const char* name) {
        const QString text = Action(name)->text();
        return text[text.indexOf(u'&') + 1];
    };
    answers->PressOk();
    runByKeys(letterOf("aRestoreFromBackup"));
    const QList<Seen> boxes = answers->Take();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Choose a file first")), qPrintable(boxes[0].text));
    QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == form; }));
    runByKeys(letterOf("aShowBackupsFolder"));
    QCOMPARE(openedFolders, QList<QUrl>{QUrl::fromLocalFile(ToQString(WindowBackups()))});
}

// Without a chosen file there is nothing to list; a chosen file without a
// backup has none. Each says so in a box, and no list opens.
void WindowBackupsTest::restoreNeedsAChosenFileWithABackup() {
    answers->PressOk();
    Action("aRestoreFromBackup")->trigger();
    Seen box = answers->Take().value(0);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.text, QStringLiteral("Choose a file first: the backups listed are those of the topmenu_plugin.rco "
                                      "and the opening_plugin.rco chosen in the window."));

    // Backups of other files are none of the chosen file's.
    const auto opening = *folder / "opening_plugin.rco";
    WriteAll(opening, OpeningFile(1));
    backups::Keep(WindowBackups(), *folder / "ColdBoot.vag", VagSound(500, 2));
    backups::Keep(WindowBackups(), *folder / "topmenu_plugin.rco", Pattern(100, 3));
    ChooseOpeningFile(opening);
    answers->Take();
    answers->PressOk();
    Action("aRestoreFromBackup")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].kind, QStringLiteral("box"));
    QCOMPARE(seen[0].text,
             QStringLiteral("There is no backup of opening_plugin.rco in ") + ToQString(WindowBackups()) + ".");
    QVERIFY(ReadAll(opening) == OpeningFile(1));
}

// The backups of both chosen files, and only theirs, newest first: each with
// its date and time, its size, its file and what it holds.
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

    answers->PressKeys({Qt::Key_Escape});
    Action("aRestoreFromBackup")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    const Seen& dialog = seen[0];
    QCOMPARE(dialog.kind, QStringLiteral("TRestoreDialog"));
    QCOMPARE(dialog.title, QStringLiteral("Restore from Backup"));
    const auto menuCopies = BackupsOf(backupsFolder, "topmenu_plugin.rco");
    const auto openingCopies = BackupsOf(backupsFolder, "opening_plugin.rco");
    QCOMPARE(menuCopies.size(), 3u);
    QCOMPARE(openingCopies.size(), 2u);
    const QList<QStringList> expected{
        {TimeText(menuCopies[0]), "300 bytes", "topmenu_plugin.rco",
         "a menu file of neither edition: no edition's texts fill their places"},
        {TimeText(menuCopies[1]), "25000 bytes", "topmenu_plugin.rco", "a menu file of the German edition"},
        {TimeText(openingCopies[0]), "1000 bytes", "opening_plugin.rco",
         "not an opening_plugin.rco as expected: " + QString::fromStdString(startsound::Describe(
                                                         startsound::CheckOpening(OpeningFile(5, 1000))))},
        {TimeText(openingCopies[1]), "254344 bytes", "opening_plugin.rco",
         "an opening_plugin.rco as expected, with a VAG sound in both copies"},
        {TimeText(menuCopies[2]), "25000 bytes", "topmenu_plugin.rco", "a menu file of the English edition"},
    };
    QCOMPARE(dialog.rows, expected);
    QVERIFY(menuCopies[0].number == 2 && TimeText(menuCopies[0]).endsWith(" (2)"));
    QCOMPARE(dialog.selectedRow, 0);
    QCOMPARE(dialog.defaultButton, QStringLiteral("Restore"));
    QCOMPARE(dialog.enabledButtons.size(), 2);
    QVERIFY(dialog.enabledButtons.contains("Restore") && dialog.enabledButtons.contains("Cancel"));
    QVERIFY2(dialog.text.contains(ToQString(backupsFolder)), qPrintable(dialog.text));
    QCOMPARE(Snapshot(folder->path()), filesBefore);
    QCOMPARE(Snapshot(backupsFolder), backupsBefore);
    QCOMPARE(EditTexts().value(0), QString::fromLatin1(loaded.texts[0]));
}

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
    QCOMPARE(Edit(4)->text(), QStringLiteral("Hi"));
    const auto copies = BackupsOf(WindowBackups(), "topmenu_plugin.rco");
    QCOMPARE(copies.size(), 1u);
    QVERIFY(ReadAll(copies[0].path) == fixture.bytes);

    answers->PickRow(0, QStringLiteral("Restore"));
    answers->PressYes();
    answers->PressOk();
    Action("aRestoreFromBackup")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].rows.size(), 1);
    const QString time = TimeText(copies[0]);
    QCOMPARE(seen[0].rows[0].value(0), time);
    QCOMPARE(seen[1].kind, QStringLiteral("box"));
    QCOMPARE(seen[1].text, "Restore " + ToQString(path) + " to its copy of " + time +
                               "? Its current bytes are kept as a backup first.");
    QCOMPARE(seen[1].defaultButton, QStringLiteral("No"));

    QVERIFY(ReadAll(path) == fixture.bytes);
    for (int slot = 1; slot <= 20; ++slot)
        QCOMPARE(Edit(slot)->text(), QString::fromLatin1(fixture.texts[slot - 1]));
    const backups::BackupEntry kept = BackupHolding(WindowBackups(), "topmenu_plugin.rco", patched);
    QCOMPARE(BackupsOf(WindowBackups(), "topmenu_plugin.rco").size(), 2u);
    QCOMPARE(seen[2].text, ToQString(path) + " is restored to its copy of " + time +
                               ".\nThe bytes it held are kept as " + ToQString(kept.path) + ".");

    // Loaded again: the next patch expects the restored strings, and is let through.
    QVERIFY(Control(QStringLiteral("SpeedButton2"))->isEnabled());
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
    const auto* waveform = Control<TWaveform>(QStringLiteral("Waveform"));
    const auto shownBefore = waveform->Columns();
    QVERIFY(!shownBefore.empty());
#endif
    answers->ChooseFile(ToQString(sound));
    Click(QStringLiteral("SpeedButton5"));
    answers->Take();
    const Bytes inserted = ReadAll(opening);
    QVERIFY(inserted != original);
#if QUIRNEL_SOUND
    QVERIFY(waveform->Columns() != shownBefore);
#endif
    const qsizetype linesBefore = LogLines().size();

    // The padded VAG file was kept as well, but is none of the chosen files.
    QCOMPARE(BackupsOf(WindowBackups(), "new.vag").size(), 1u);
    answers->PickRow(0, QStringLiteral("Restore"));
    answers->PressYes();
    Action("aRestoreFromBackup")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].rows.size(), 1);
    QCOMPARE(seen[0].rows[0].value(2), QStringLiteral("opening_plugin.rco"));

    QVERIFY(ReadAll(opening) == original);
    const backups::BackupEntry copy = BackupHolding(WindowBackups(), "opening_plugin.rco", original);
    const backups::BackupEntry kept = BackupHolding(WindowBackups(), "opening_plugin.rco", inserted);
    QCOMPARE(LogLines().mid(linesBefore),
             (QStringList{ToQString(opening) + " is restored to its copy of " + TimeText(copy) + ".",
                          "The bytes it held are kept as " + ToQString(kept.path) + "."}));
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

    if (answer == "cancel") answers->PickRow(1, QStringLiteral("Cancel"));
    if (answer == "escape") answers->PressKeys({Qt::Key_Down, Qt::Key_Escape});
    if (answer == "no") {
        answers->PickRow(1, QStringLiteral("Restore"));
        answers->PressNo();
    }
    if (answer == "enter") {
        answers->PressKeys({Qt::Key_Down, Qt::Key_Return});
        answers->PressKey(Qt::Key_Return);
    }
    Action("aRestoreFromBackup")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), answer == "no" || answer == "enter" ? 2 : 1);
    QCOMPARE(seen[0].rows.size(), 2);
    QCOMPARE(seen[0].rows[1].value(2), QStringLiteral("opening_plugin.rco"));
    if (seen.size() == 2) QVERIFY2(seen[1].text.startsWith("Restore " + ToQString(opening)), qPrintable(seen[1].text));

    QCOMPARE(Snapshot(folder->path()), filesBefore);
    QCOMPARE(Snapshot(WindowBackups()), backupsBefore);
    QCOMPARE(EditTexts(), editsBefore);
    QCOMPARE(LogLines(), logBefore);
    QVERIFY(Control(QStringLiteral("SpeedButton2"))->isEnabled());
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
    Action("aRestoreFromBackup")->trigger();
    QCOMPARE(answers->Take().size(), 1);
    QCOMPARE(defaultAfter, QString());
    QVERIFY(!restoreEnabledAfter);
    QVERIFY(openAfterEnter);
    QVERIFY(ReadAll(path) == current);

    // Down from the newest picks the one before it.
    answers->PressKeys({Qt::Key_Down, Qt::Key_Return});
    answers->PressYes();
    answers->PressOk();
    Action("aRestoreFromBackup")->trigger();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].rows.size(), 3);
    QVERIFY(ReadAll(path) == copies[1]);
    QVERIFY(BackupHolding(WindowBackups(), "topmenu_plugin.rco", current).size == current.size());
    QVERIFY2(seen[2].text.startsWith(ToQString(path) + " is restored to its copy of " +
                                     TimeText(BackupHolding(WindowBackups(), "topmenu_plugin.rco", copies[1])) + "."),
             qPrintable(seen[2].text));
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

    answers->PickRow(0, QStringLiteral("Restore"));
    answers->PressYes();
    answers->PressOk();
    Action("aRestoreFromBackup")->trigger();
    held.Close();
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[2].icon, QMessageBox::Critical);
    QCOMPARE(seen[2].text, refusal + ".");
    QVERIFY(ReadAll(path) == patched);
    QCOMPARE(Snapshot(WindowBackups()), backupsBefore);
    QCOMPARE(EditTexts(), editsBefore);
    QVERIFY(Control(QStringLiteral("SpeedButton2"))->isEnabled());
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

    ReplaceText(Edit(4), QStringLiteral("Hi"));
    answers->PressOk();
    Click(QStringLiteral("SpeedButton2"));
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].icon, QMessageBox::Warning);
    QCOMPARE(seen[0].text, "Nothing was written: \"" + ToQString(path) + "\" has changed since it was loaded: " +
                               changed + " no longer as loaded.\n\n"
                               "Load the file again to see what it holds now, then patch it.");
    QVERIFY(ReadAll(path) == behindTheBack);
    QVERIFY(BackupNames(WindowBackups()).empty());
    QVERIFY(!Control(QStringLiteral("SpeedButton2"))->isEnabled());
    QVERIFY(!Action("aPatchFile")->isEnabled());
    QCOMPARE(Edit(4)->text(), QStringLiteral("Hi"));

    // Loaded again, the edits show what the file holds, and the patch works.
    LoadMenuFile(path);
    answers->Take();
    for (int slot : slotsChanged) QCOMPARE(Edit(slot)->text(), QString(english.places[slot - 1].limit, u'z'));
    QVERIFY(Control(QStringLiteral("SpeedButton2"))->isEnabled());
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

    Action("aShowBackupsFolder")->trigger();
    QCOMPARE(openedFolders, QList<QUrl>{QUrl::fromLocalFile(ToQString(WindowBackups()))});
    QVERIFY(openedFolders[0].isLocalFile());
    QVERIFY(std::filesystem::is_directory(WindowBackups()));
    QCOMPARE(Snapshot(WindowBackups()), before);
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), opens ? 0 : 1);
    if (!opens) {
        QCOMPARE(seen[0].icon, QMessageBox::Critical);
        QCOMPARE(seen[0].text, "The backups folder \"" + ToQString(WindowBackups()) +
                                   "\" is not shown: no file manager opened it.");
    }
}

// Start-up makes no list of backups; one is made when asked for, and gone
// once it has closed.
void WindowBackupsTest::noRestoreDialogUntilOneIsAskedFor() {
    QVERIFY(form->findChildren<QTreeWidget*>().isEmpty());
    QVERIFY(!form->findChild<QDialog*>(QStringLiteral("RestoreDialog")));
    const auto path = *folder / "topmenu_plugin.rco";
    backups::Keep(WindowBackups(), path, Pattern(10, 41));
    LoadedMenuFile(Language::English);
    bool madeThen = false;
    answers->Answer([&](QWidget* dialog) {
        madeThen = form->findChild<QDialog*>(QStringLiteral("RestoreDialog")) == dialog;
        dialog->close();
    });
    Action("aRestoreFromBackup")->trigger();
    QCOMPARE(answers->Take().size(), 1);
    QVERIFY(madeThen);
    QVERIFY(form->findChildren<QTreeWidget*>().isEmpty());
}

QTEST_MAIN(WindowBackupsTest)
#include "WindowBackupsTest.moc"
