// The window's way back, driven as a user drives it: the backups of the
// chosen files listed, one restored through the File menu and its dialog,
// the backups folder shown, and a patch of a file that is no longer as it
// was loaded. On synthetic files; the backups go to the tests' own folder.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/BackupsFolder.h"
#if QUIRNEL_SOUND
#include "app/Waveform.h"
#endif
#include "backupinfo/WhatItHolds.h"
#include "backups/Backups.h"
#include "backups/RestoreList.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/WindowSession.h"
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

// When a backup was kept, as the list shows it: "kept 2026-01-02 03:04:05",
// with ", again ..." when its bytes were kept again.
QString TimeText(const backups::BackupEntry& entry) { return QString::fromStdString(backups::KeptTimesText(entry)); }

// The same in a sentence of a box: the date and its time bound by a no-break space.
QString TimeInASentence(const backups::BackupEntry& entry) {
    QString text = TimeText(entry);
    text[QStringLiteral("kept 2026-01-02").size()] = QChar(0x00A0);
    return text;
}

// What a copy holds, as the core tells it for the list and the question.
QString Holds(const backups::BackupEntry& entry, const std::filesystem::path& file,
              std::optional<Language> edition = std::nullopt) {
    return QString::fromStdString(backupinfo::WhatItHolds(entry.path, entry.fileName, file, edition));
}

// A heading row of the list: its text across the first column.
QStringList Heading(const QString& text) { return {text, {}, {}, {}, {}}; }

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

QString Native(const std::filesystem::path& path) { return QDir::toNativeSeparators(ToQString(path)); }

// What the folder opener was asked to open, and what it answers.
QList<QUrl> openedFolders;
bool folderOpens = true;

}  // namespace

class WindowBackupsTest : public QObject, private WindowSession {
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
    void aCopyFromAnotherFolderIsApartAndAsked();
    void theBytesBeforeTheLastChangeArePreselected();
    void aCopyWhoseRecordCannotBeReadIsNotPreselectedAndAskedAsUnchecked();
    void coldBootVagGoesBackToItsOwnFile();
    void aCopyChosenAsTheFileToChangeIsRefused();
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
    // captionEdits slot 4 and patches: the file's bytes as the patch left them.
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
#include "WindowBackupsTest.moc"
