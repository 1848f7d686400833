// The copies in a backups folder, each with its record as far as it can be read.
#include <algorithm>
#include <system_error>

#include "backups/BackupRecordFile.h"
#include "backups/Backups.h"

namespace backups {

using std::filesystem::path;

namespace {

// Gathers the regular files whose names parse as copies (only copies of fileName, when one is
// given), each with its size. A folder that cannot be read ends the walk with what was gathered so
// far. A file whose kind or size cannot be read is left out.
std::vector<BackupEntry> List(const path& folder, const std::optional<path>& fileName) {
    std::vector<BackupEntry> entries;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        std::optional<BackupEntry> entry =
            fileName ? ParseBackupName(it->path().filename(), *fileName) : ParseBackupName(it->path().filename());
        if (!entry) continue;
        entry->path = it->path();
        std::error_code sizeError;
        entry->size = it->file_size(sizeError);
        if (sizeError) continue;
        entries.push_back(std::move(*entry));
    }
    // A record whose size disagrees with its copy's is dropped and a problem is noted. The entry
    // then falls back on the time in its name for LastKept.
    for (BackupEntry& entry : entries) {
        RecordRead read = ReadRecord(entry.path);
        entry.recordProblem = std::move(read.problem);
        if (read.record && read.record->size != entry.size) {
            entry.recordProblem = "its record is of " + std::to_string(read.record->size) + " bytes, the copy of " +
                                  std::to_string(entry.size);
            read.record.reset();
        }
        entry.record = std::move(read.record);
    }
    // Most recently kept first. Ties go to the later time in the name, then the higher number.
    std::ranges::sort(entries, [](const BackupEntry& a, const BackupEntry& b) {
        if (a.LastKept() != b.LastKept()) return a.LastKept() > b.LastKept();
        if (a.time != b.time) return a.time > b.time;
        return a.number > b.number;
    });
    return entries;
}

}  // namespace

std::vector<BackupEntry> ListBackups(const path& folder, const path& fileName) { return List(folder, fileName); }

std::vector<BackupEntry> ListAllBackups(const path& folder) { return List(folder, std::nullopt); }

}  // namespace backups
