#pragma once

// The window's way back, its tests: their class, and the helpers that tell
// what the backups are and how the list shows them.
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


// A moment some minutes after a fixed one, for copies made at known times.
inline std::chrono::system_clock::time_point Minute(int minute) {
    return std::chrono::system_clock::from_time_t(std::time_t{1767225600} + 60 * minute);
}

// When a backup was kept, as the list shows it: "kept 2026-01-02 03:04:05",
// with ", again ..." when its bytes were kept again.
inline QString TimeText(const backups::BackupEntry& entry) { return QString::fromStdString(backups::KeptTimesText(entry)); }

// The same in a sentence of a box: the date and its time bound by a no-break space.
inline QString TimeInASentence(const backups::BackupEntry& entry) {
    QString text = TimeText(entry);
    text[QStringLiteral("kept 2026-01-02").size()] = QChar(0x00A0);
    return text;
}

// What a copy holds, as the core tells it for the list and the question.
inline QString Holds(const backups::BackupEntry& entry, const std::filesystem::path& file,
                     std::optional<Language> edition = std::nullopt) {
    return QString::fromStdString(backupinfo::WhatItHolds(entry.path, entry.fileName, file, edition));
}

// A heading row of the list: its text across the first column.
inline QStringList Heading(const QString& text) { return {text, {}, {}, {}, {}}; }

inline std::vector<backups::BackupEntry> BackupsOf(const std::filesystem::path& folder, const char* name) {
    return backups::ListBackups(folder, name);
}

// The entry of the backup holding exactly these bytes; a failure when none does.
inline backups::BackupEntry BackupHolding(const std::filesystem::path& folder, const char* name, const Bytes& bytes) {
    for (const backups::BackupEntry& entry : BackupsOf(folder, name))
        if (ReadAll(entry.path) == bytes) return entry;
    QTest::qFail(qPrintable(QStringLiteral("no backup of %1 holds these bytes").arg(QLatin1String(name))), __FILE__,
                 __LINE__);
    return {};
}

inline QString Native(const std::filesystem::path& path) { return QDir::toNativeSeparators(ToQString(path)); }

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
