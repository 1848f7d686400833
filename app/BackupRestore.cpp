/*
 * Lets the user put one backup back over its file. RestoreChosenBackup gathers the copies through
 * ListCandidates, which wraps backups::ListRestoreCandidates and turns each copy into a Candidate
 * keyed to the path as the window shows it. The helpers above turn each Candidate into a row of a
 * TRestoreDialog. The row number the dialog returns indexes the same candidate vector, so rows and
 * candidates must stay in one order. After a Yes to the question, which opens with Warnings' text,
 * backups::RestoreFromBackup writes the copy and the report lines go back to the caller.
 */
#include "app/BackupRestore.h"

#include <algorithm>
#include <vector>

#include <QDir>
#include <QRegularExpression>

#include "app/MenuWording.h"
#include "app/MessageBoxes.h"
#include "app/Paths.h"
#include "app/RestoreDialog.h"
#include "backupinfo/BackupInfo.h"
#include "backupinfo/WhatItHolds.h"
#include "backups/Backups.h"
#include "backups/RestoreList.h"
#include "fileio/File.h"

namespace {

using backups::CopySource;

// A backup, and the file it would be written over.
struct Candidate {
    // The chosen file's own text when the copy belongs to one, so comparisons with chosen.menu
    // match exactly; otherwise the core's target path as text.
    QString target;  // as the window shows it
    backups::BackupEntry entry;
    CopySource source;
    backups::CopyGroup group;
    // Set for the earliest-kept copy of its file; the row adds a second line saying so.
    bool firstKept = false;
};

QString Native(const std::filesystem::path& path) { return QDir::toNativeSeparators(ToText(path)); }

// "kept 2026-12-13 22:48:44, again 22:51:48": the row's time, and the words
// the question and the report use.
QString KeptText(const backups::BackupEntry& entry) {
    return QString::fromStdString(backups::KeptTimesText(entry));
}

// The same, for a sentence in a box: a date and its time never apart on two lines.
QString KeptTextInASentence(const backups::BackupEntry& entry) {
    // Static, so the pattern is compiled once. It matches a date of the form dddd-dd-dd, a space
    // and two hour digits with their colon. The replacement keeps both captures but puts U+00A0, a
    // no-break space, in place of the space.
    static const QRegularExpression dateThenTime(QStringLiteral("(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:)"));
    return KeptText(entry).replace(dateThenTime, QStringLiteral("\\1\u00A0\\2"));
}

QString FolderText(const std::filesystem::path& file) { return Native(fileio::FolderOf(file)); }

QString CameFromText(const Candidate& candidate) {
    // A copy whose record cannot be read is described by that alone, whatever source the core gave
    // it.
    if (!candidate.entry.recordProblem.empty()) return QString::fromLatin1(backups::UnreadableRecordText);
    switch (candidate.source) {
        case CopySource::ChosenFile: return QStringLiteral("this file");
        case CopySource::OwnFile: return FolderText(candidate.entry.record->origin);
        case CopySource::ElsewhereOrUnknown: break;
    }
    // Elsewhere or unknown: with a record, its folder is named; without one, the origin is
    // unknown.
    return candidate.entry.record ? QStringLiteral("other folder: ") + FolderText(candidate.entry.record->origin)
                                  : QStringLiteral("origin unknown");
}

// The heading of the copy's group: the file, or the folder, it came from.
QString GroupText(const Candidate& candidate) {
    switch (candidate.group.kind) {
        case backups::GroupKind::ChosenFile:
        case backups::GroupKind::VagBeside: return Native(candidate.group.file);
        case backups::GroupKind::OtherFolder: return QStringLiteral("Other folder: ") + Native(candidate.group.folder);
        case backups::GroupKind::UnknownOrigin: break;
    }
    return QStringLiteral("Origin unknown");
}

// What the copy holds against its file now; a copy that cannot be read is
// listed all the same.
QString Holds(const Candidate& candidate, const TChosenFiles& chosen) {
    // Only the menu file has a loaded edition; for any other target WhatItHolds gets none.
    const std::optional<menutext::Language> edition =
        candidate.target == chosen.menu ? chosen.menuEdition : std::nullopt;
    try {
        return QString::fromStdString(backupinfo::WhatItHolds(candidate.entry.path, candidate.entry.fileName,
                                                              ToPath(candidate.target), edition));
    } catch (const fileio::FileError& error) {
        // A read failure becomes the row's text instead of ending the whole listing.
        return QStringLiteral("cannot be read: ") + QString::fromStdString(error.reason());
    }
}

// The copies that can go back somewhere, in the list's order (the core's,
// which quirnel-cli follows too), and the one preselected.
struct Candidates {
    std::vector<Candidate> copies;
    // Indexes into copies; -1 when the core gives none, which is what the dialog then receives.
    int preselected = -1;
    int unreadable = -1;  // the copy whose record cannot be read that stopped the preselection
};

Candidates ListCandidates(const TChosenFiles& chosen, const std::filesystem::path& folder) {
    // Order matters: the core's copy.chosen indexes this array, so 0 is the menu file and 1 the
    // opening file.
    const QString files[] = {chosen.menu, chosen.opening};
    std::vector<std::filesystem::path> paths;
    // An empty path keeps the slot of a file not chosen, so both indexes stay in place.
    for (const QString& file : files) paths.push_back(file.isEmpty() ? std::filesystem::path() : ToPath(file));
    backups::RestoreList list = backups::ListRestoreCandidates(paths, folder);
    Candidates result;
    for (backups::RestoreCandidate& copy : list.copies)
        result.copies.push_back({copy.chosen ? files[*copy.chosen] : ToText(copy.target), std::move(copy.entry),
                                 copy.source, copy.group, copy.firstKept});
    if (list.preselected) result.preselected = static_cast<int>(*list.preselected);
    if (list.unreadable) result.unreadable = static_cast<int>(*list.unreadable);
    return result;
}

// What the question adds for a copy that is not simply the file's own past.
QString Warnings(const Candidate& candidate, const TChosenFiles& chosen) {
    QString text;
    if (!candidate.entry.recordProblem.empty())
        text += QStringLiteral("This copy is unchecked: its record cannot be read (%1), so neither where it came from "
                               "nor whether its bytes are still those kept can be checked.\n\n")
                    .arg(QString::fromStdString(candidate.entry.recordProblem));
    else if (candidate.source == CopySource::ElsewhereOrUnknown)
        text += candidate.entry.record
                    ? QStringLiteral("This copy came from %1, not from %2.\n\n")
                          .arg(Native(candidate.entry.record->origin), QDir::toNativeSeparators(candidate.target))
                    : QStringLiteral("Where this copy came from is not recorded: it may not be a copy of %1.\n\n")
                          .arg(QDir::toNativeSeparators(candidate.target));
    // Checked only for the menu file while it is loaded as an edition; the copy's own editions are
    // then read from it.
    if (candidate.target == chosen.menu && chosen.menuEdition) {
        std::vector<menutext::Language> editions;
        try {
            // A copy that cannot be read gives no editions. That counts as not of the loaded one
            // and yields "of neither edition".
            editions = backupinfo::MenuEditionsOf(candidate.entry.path);
        } catch (const fileio::FileError&) {
        }
        const bool ofTheLoaded = std::find(editions.begin(), editions.end(), *chosen.menuEdition) != editions.end();
        if (!ofTheLoaded) {
            const QString loaded = EditionName(menutext::ProfileFor(*chosen.menuEdition));
            const QString copy = editions.empty() ? QStringLiteral("of neither edition")
                                                  : QStringLiteral("of the %1 edition")
                                                        .arg(EditionName(menutext::ProfileFor(editions.front())));
            text += QStringLiteral("This copy is a menu file %1; %2 is loaded as the %3 edition.\n\n")
                        .arg(copy, QDir::toNativeSeparators(candidate.target), loaded);
        }
    }
    return text;
}

}  // namespace

std::optional<TRestoredFile> RestoreChosenBackup(QWidget* over, const TChosenFiles& chosen,
                                                 const std::filesystem::path& folder) {
    QStringList names;
    // The file name of each chosen file, each name once, for the messages; a field with no chosen
    // file is skipped.
    for (const QString& file : {chosen.menu, chosen.opening})
        if (!file.isEmpty() && !names.contains(ToText(ToPath(file).filename()))) names << ToText(ToPath(file).filename());
    if (names.isEmpty()) {
        ShowMessage(over, QStringLiteral("Choose a file first: the backups listed are those of the topmenu_plugin.rco "
                                         "and the opening_plugin.rco chosen in the window."));
        return std::nullopt;
    }
    const Candidates listed = ListCandidates(chosen, folder);
    const std::vector<Candidate>& candidates = listed.copies;
    if (candidates.empty()) {
        ShowMessage(over, QStringLiteral("There is no backup of %1 in %2.")
                              .arg(names.join(QStringLiteral(" or of ")), Native(folder)));
        return std::nullopt;
    }

    std::vector<TRestoreDialog::Row> rows;
    for (const Candidate& candidate : candidates)
        rows.push_back({GroupText(candidate),
                        KeptText(candidate.entry) + (candidate.firstKept ? QStringLiteral("\nfirst kept") : QString()),
                        QStringLiteral("%1 bytes").arg(candidate.entry.size), ToText(ToPath(candidate.target).filename()),
                        QDir::toNativeSeparators(candidate.target), CameFromText(candidate),
                        Holds(candidate, chosen)});
    QString intro = QStringLiteral("The backups of %1 in %2, under the file they came from. First the copies of the "
                                   "chosen files, the most recently kept first; then those of VAG files beside them, "
                                   "each restored to the file it came from; last, copies from other folders or of "
                                   "unknown origin. The one you restore is written over its file; what the file holds "
                                   "now is kept as a backup first.")
                        .arg(names.join(QStringLiteral(" and of ")), Native(folder));
    // The core names an unreadable copy only when it held back the preselection.
    if (listed.unreadable >= 0) {
        const Candidate& unreadable = candidates[static_cast<std::size_t>(listed.unreadable)];
        intro += QStringLiteral("\n\nNothing is preselected: the copy %1 of %2 may be the newest, but its record "
                                "cannot be read.")
                     .arg(KeptText(unreadable.entry), ToText(unreadable.entry.fileName));
    }
    TRestoreDialog dialog(over, intro, rows, listed.preselected);
    const int picked = dialog.Execute();
    // A negative result means the dialog closed without a pick.
    if (picked < 0) return std::nullopt;

    const Candidate& copy = candidates[static_cast<std::size_t>(picked)];
    const QString time = KeptTextInASentence(copy.entry), target = QDir::toNativeSeparators(copy.target);
    // An unchecked copy is named so in the question, and the restore call is told to allow it
    // through allowUnchecked.
    const bool unchecked = !copy.entry.recordProblem.empty();
    // The text of what the copy holds comes from the row already made, without reading the copy
    // again.
    if (!AskYesNo(over, Warnings(copy, chosen) +
                            QStringLiteral("Restore %1 to its %2copy %3?\nWhat it holds: %4\n\nIts current bytes are "
                                           "kept as a backup first.")
                                .arg(target, unchecked ? QStringLiteral("unchecked ") : QString(), time,
                                     rows[static_cast<std::size_t>(picked)].holds)))
        return std::nullopt;
    const backups::Restored restored =
        backups::RestoreFromBackup(ToPath(copy.target), copy.entry.path, folder, {.allowUnchecked = unchecked});
    TRestoredFile result{copy.target, {}};
    // The file already held the copy's bytes, so the report says so and has no line about kept
    // bytes.
    if (!restored.changed) {
        result.report << QStringLiteral("%1 held the bytes of its copy %2 already: nothing was written.")
                             .arg(target, time);
        return result;
    }
    result.report << QStringLiteral("%1 is restored to its copy %2.").arg(target, time);
    // The line about the replaced bytes is added only when the core reports where it kept them.
    if (restored.keptAs) result.report << QStringLiteral("The bytes it held are kept as %1.").arg(Native(*restored.keptAs));
    return result;
}
