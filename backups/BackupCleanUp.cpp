#include "backups/BackupCleanUp.h"

#include <system_error>
#include <vector>

#include "backups/BackupFiles.h"
#include "backups/BackupIndex.h"
#include "backups/Backups.h"

namespace backups {

using std::filesystem::path;

namespace {

constexpr char RecordSuffix[] = ".record";
// What an earlier stop left behind is removed once it is this old: by then
// no running action is still writing it.
constexpr auto LeftoverAge = std::chrono::hours(24);

// A record of a copy's name whose copy is not there.
bool IsOrphanRecord(const path& file) {
    if (!EndsWith(file.filename().native(), RecordSuffix)) return false;
    Text copy = file.native();
    copy.resize(copy.size() - path(RecordSuffix).native().size());
    std::error_code error;
    return ParseBackupName(path(copy).filename()) && !std::filesystem::exists(path(copy), error) && !error;
}

// The leftovers in folder; records only where records lie.
void FindLeftovers(const path& folder, bool records, std::vector<path>& leftovers) {
    const auto now = std::chrono::system_clock::now();
    const auto oldest = std::filesystem::file_time_type::clock::now() - LeftoverAge;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error)) {
        const path name = it->path().filename();
        if (ParseBackupName(name)) continue;  // a copy, whatever else its name may look like
        bool ours = false;
        if (const auto made = PartialNameTime(name))
            ours = *made <= now - LeftoverAge;
        else
            ours = records && IsOrphanRecord(it->path());
        std::error_code kindError, timeError;
        if (ours && it->is_regular_file(kindError) && it->last_write_time(timeError) < oldest && !timeError)
            leftovers.push_back(it->path());
    }
}

}  // namespace

void RemoveLeftovers(const path& folder) {
    std::vector<path> leftovers;
    FindLeftovers(folder, true, leftovers);
    FindLeftovers(IndexFolder(folder), false, leftovers);
    for (const path& leftover : leftovers) {
        try {
            fileio::File held = fileio::File::Open(leftover, fileio::OpenMode::ReadWrite);
            held.Close();
        } catch (const fileio::FileError&) {
            continue;  // held, or gone: not ours to remove now
        }
        std::error_code ignored;
        std::filesystem::remove(leftover, ignored);
    }
}

}  // namespace backups
