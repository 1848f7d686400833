/*
 * Builds the words the backups and restore listings use for a kept copy. They give its first keep
 * time and, when there is one, the time it was kept again. They also give its origin, tested in
 * order: the chosen file itself, the record's folder, the record's problem text, else unknown.
 */
#include "cli/CopyWords.h"


namespace cli {

std::string CopyTimes(const backups::BackupEntry& entry) {
    const std::optional<std::string> again = backups::KeptAgainText(entry);
    return backups::FirstKeptText(entry) + (again ? ", again " + *again : std::string());
}

std::string CopyMark(const backups::RestoreCandidate& copy) {
    const backups::BackupEntry& entry = copy.entry;
    if (copy.source == backups::CopySource::ChosenFile) return "this file";
    if (entry.record) return "other folder: " + fileio::DisplayPath(fileio::FolderOf(entry.record->origin));
    if (!entry.recordProblem.empty()) return entry.recordProblem;  // "its record is damaged", ...
    return "origin unknown";
}

}  // namespace cli
