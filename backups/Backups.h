// The files as they were before the program changed them. Each action copies
// a file's bytes into a backups folder before its first write to the file,
// unless a copy of exactly those bytes, under the same file name, is there
// already: the folder grows only with contents it does not hold yet. A copy
// is named after the file and the local time it was made:
//   "topmenu_plugin.rco 2026-12-13 14-05-09.rco"
// and, when that name is taken by other bytes, "... 14-05-09 (2).rco".
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "fileio/File.h"

namespace backups {

// The largest file a backup is made of. The console's files have some
// 250 KB; a file of gigabytes is no such file, and is not read whole.
inline constexpr std::uint64_t LargestFile = std::uint64_t{64} << 20;

// Thrown, before anything of the user's file is written, when its copy could
// not be made: "Nothing was written: the backup of "..." could not be made:
// <why>". Its kind, path and refusal are those of the failure beneath.
class BackupError : public fileio::FileError {
public:
    using fileio::FileError::FileError;
};

// The whole of a file the action holds open, read from its start in one
// read, for the action's own use and for its backup. A file of more than
// LargestFile bytes is refused with a BackupError before any of it is read.
std::vector<unsigned char> ReadForBackup(fileio::File& file);

// Local time to the second, as a backup's name gives it.
struct BackupTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    friend auto operator<=>(const BackupTime&, const BackupTime&) = default;
};
BackupTime LocalTime(std::chrono::system_clock::time_point when);

// The name of the number-th copy (1 for the first) of a file of this name
// made at time: "<name> 2026-12-13 14-05-09 (2).<ext>", without " (1)".
std::filesystem::path BackupName(const std::filesystem::path& fileName, const BackupTime& time, int number = 1);

// Where a copy of some bytes is: madeNow tells a copy made by this call from
// one that was there.
struct KeptCopy {
    std::filesystem::path path;
    bool madeNow = false;
};

// Keeps bytes, the current content of the file original, in folder (created
// with its parents when missing): returns the copy already there, or writes
// a new one through the file layer, flushes it, gives it its name in one
// rename, and flushes the folder, all before it returns. Throws a
// BackupError when it cannot; no part-written copy is left under a backup's
// name. An empty folder path is a mistake of the caller (invalid_argument).
KeptCopy Keep(const std::filesystem::path& folder, const std::filesystem::path& original,
              std::span<const unsigned char> bytes,
              std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// One copy in a backups folder.
struct BackupEntry {
    std::filesystem::path path;
    BackupTime time;  // from its name
    int number = 1;   // 2 for " (2)"
    std::uint64_t size = 0;
};

// The copies of files named fileName (a name, not a path) in folder, newest
// first; none when the folder does not exist. Other files are left out.
std::vector<BackupEntry> ListBackups(const std::filesystem::path& folder, const std::filesystem::path& fileName);

// The copy's entry when name is the name of a backup of a file named fileName.
std::optional<BackupEntry> ParseBackupName(const std::filesystem::path& name, const std::filesystem::path& fileName);

// Thrown before anything is written when a restore is asked for with a file
// that is no backup of the target.
class RestoreRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Restored {
    bool changed = false;                       // false: the file held the backup's bytes already
    std::optional<std::filesystem::path> keptAs;  // where the bytes it held are kept
};

// Writes a backup back over its file: opens target once, for reading and
// writing, held for exclusive use; reads it and backupFile whole; keeps the
// target's bytes in backupsFolder first (as Keep does); then writes the
// backup's bytes over it, cuts it to their size, flushes and closes it. A
// backupFile that is no backup of a file of target's name is refused
// (RestoreRefused); a target that cannot be opened fails as any action does
// (fileio::FileError). Either way nothing is changed.
Restored RestoreFromBackup(const std::filesystem::path& target, const std::filesystem::path& backupFile,
                           const std::filesystem::path& backupsFolder);

}  // namespace backups
