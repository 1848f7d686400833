#include "app/BackupRestore.h"

#include <algorithm>
#include <vector>

#include "app/MessageBoxes.h"
#include "app/Paths.h"
#include "app/RestoreDialog.h"
#include "backupinfo/BackupInfo.h"
#include "backups/Backups.h"
#include "fileio/File.h"

namespace {

// A backup, and the chosen file it would be written over.
struct Candidate {
    QString target;
    backups::BackupEntry entry;
};

QString TimeText(const backups::BackupEntry& entry) {
    const backups::BackupTime& t = entry.time;
    QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    if (entry.number > 1) text += QStringLiteral(" (%1)").arg(entry.number);
    return text;
}

// What the copy holds; a copy that cannot be read is listed all the same.
QString Holds(const Candidate& candidate) {
    try {
        return QString::fromStdString(
            backupinfo::DescribeBackup(candidate.entry.path, ToPath(candidate.target).filename()));
    } catch (const fileio::FileError& error) {
        return QStringLiteral("cannot be read: ") + QString::fromStdString(error.reason());
    }
}

QString FileName(const QString& path) { return ToText(ToPath(path).filename()); }

// Every chosen file's backups, newest first. Two chosen files of the same
// name share their backups: each is listed for both.
std::vector<Candidate> Candidates(const QStringList& files, const std::filesystem::path& folder) {
    std::vector<Candidate> candidates;
    for (const QString& file : files)
        for (backups::BackupEntry& entry : backups::ListBackups(folder, ToPath(file).filename()))
            candidates.push_back({file, std::move(entry)});
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.entry.time != b.entry.time ? a.entry.time > b.entry.time : a.entry.number > b.entry.number;
    });
    return candidates;
}

}  // namespace

std::optional<TRestoredFile> RestoreChosenBackup(QWidget* over, const QStringList& chosenFiles,
                                                 const std::filesystem::path& folder) {
    QStringList files;
    for (const QString& file : chosenFiles)
        if (!file.isEmpty() && !files.contains(file)) files << file;
    if (files.isEmpty()) {
        ShowMessage(over, QStringLiteral("Choose a file first: the backups listed are those of the topmenu_plugin.rco "
                                         "and the opening_plugin.rco chosen in the window."));
        return std::nullopt;
    }
    QStringList names;
    for (const QString& file : files) names << FileName(file);
    const std::vector<Candidate> candidates = Candidates(files, folder);
    if (candidates.empty()) {
        ShowMessage(over, QStringLiteral("There is no backup of %1 in %2.")
                              .arg(names.join(QStringLiteral(" or of ")), ToText(folder)));
        return std::nullopt;
    }

    // A name shared by two chosen files says nothing of which: then the path does.
    const bool namesShared = names.removeDuplicates() > 0;
    std::vector<TRestoreDialog::Row> rows;
    for (const Candidate& candidate : candidates)
        rows.push_back({TimeText(candidate.entry), QStringLiteral("%1 bytes").arg(candidate.entry.size),
                        namesShared ? candidate.target : FileName(candidate.target), candidate.target,
                        Holds(candidate)});
    TRestoreDialog dialog(over,
                          QStringLiteral("The backups of %1 in %2, newest first. The one you restore is written over "
                                         "its file; what the file holds now is kept as a backup first.")
                              .arg(names.join(QStringLiteral(" and of ")), ToText(folder)),
                          rows);
    const int picked = dialog.Execute();
    if (picked < 0) return std::nullopt;

    const Candidate& chosen = candidates[static_cast<std::size_t>(picked)];
    const QString time = TimeText(chosen.entry);
    if (!AskYesNo(over, QStringLiteral("Restore %1 to its copy of %2? Its current bytes are kept as a backup first.")
                            .arg(chosen.target, time)))
        return std::nullopt;
    const backups::Restored restored = backups::RestoreFromBackup(ToPath(chosen.target), chosen.entry.path, folder);
    TRestoredFile result{chosen.target, {}};
    if (!restored.changed) {
        result.report << QStringLiteral("%1 held the bytes of its copy of %2 already: nothing was written.")
                             .arg(chosen.target, time);
        return result;
    }
    result.report << QStringLiteral("%1 is restored to its copy of %2.").arg(chosen.target, time);
    if (restored.keptAs)
        result.report << QStringLiteral("The bytes it held are kept as %1.").arg(ToText(*restored.keptAs));
    return result;
}
