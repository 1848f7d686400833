#include "cli/CopyWords.h"

#include <cstdio>

namespace cli {

namespace {

std::string Date(const backups::BackupTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::string Time(const backups::BackupTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

}  // namespace

std::string FirstKept(const backups::BackupEntry& entry) { return Date(entry.time) + " " + Time(entry.time); }

std::optional<std::string> KeptAgain(const backups::BackupEntry& entry) {
    const backups::BackupTime last = backups::LocalTime(entry.LastKept());
    if (last <= entry.time) return std::nullopt;
    const bool sameDay = last.year == entry.time.year && last.month == entry.time.month && last.day == entry.time.day;
    return sameDay ? Time(last) : Date(last) + " " + Time(last);
}

std::string CopyTimes(const backups::BackupEntry& entry) {
    const std::optional<std::string> again = KeptAgain(entry);
    return again ? FirstKept(entry) + ", again " + *again : FirstKept(entry);
}

std::string CopyMark(const backups::RestoreCandidate& copy) {
    const backups::BackupEntry& entry = copy.entry;
    if (copy.source == backups::CopySource::ChosenFile) return "this file";
    if (entry.record) return "other folder: " + fileio::DisplayPath(fileio::FolderOf(entry.record->origin));
    if (!entry.recordProblem.empty()) return entry.recordProblem;  // "its record is damaged", ...
    return "origin unknown";
}

}  // namespace cli
