// The files as they were before the program changed them. Each action copies
// a file's bytes into a backups folder before its first write to the file. A
// copy is named after the file and the local time it was first made:
//   "topmenu_plugin.rco 2026-12-13 14-05-09.rco"
// and, when that name is taken, "... 14-05-09 (2).rco". Beside each copy
// lies its record, "<copy's name>.record": the full path of the file the
// bytes came from, their size and SHA-256, and every time they were kept.
// That path is the one the system names the opened file by (every link and
// ".." resolved), never the path as typed. One copy is kept per origin path
// and content: when the same file holds the same bytes again, its record
// gains the new time, and no copy is made. The copy of some bytes is found
// through the folder's index of copies by content (BackupIndex.h), and is
// trusted only once read: one that no longer holds its record's bytes is set
// aside, and a new copy is made.
//
// A new copy and its record are each written under a temporary name of the
// program's own ("<name>.quirnel-<time>-<random>.partial") and flushed; then
// the record takes its name, then the copy is listed in the index, then it
// takes its name. A stop at any instant leaves a copy with its whole record,
// or a record without its copy (passed over, and removed a day later), or
// nothing: never a copy whose record says other bytes. Copies made before
// records were kept have none, and are listed as of unknown origin.
//
// A record is read under a shared hold, waiting up to 5 s while another
// running program holds it for writing; one that stays unreadable is said so
// (BackupEntry::recordProblem), and its copy is restored only on request.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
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
std::chrono::system_clock::time_point FromLocalTime(const BackupTime& time);

// The name of the number-th copy (1 for the first) of a file of this name
// made at time: "<name> 2026-12-13 14-05-09 (2).<ext>", without " (1)".
std::filesystem::path BackupName(const std::filesystem::path& fileName, const BackupTime& time, int number = 1);

// The record beside a copy: "<copy>.record".
std::filesystem::path RecordPath(const std::filesystem::path& copy);

// What a copy's record says.
struct BackupRecord {
    std::filesystem::path origin;  // the full path of the file the bytes came from
    std::uint64_t size = 0;
    std::string sha256;            // 64 lower-case hexadecimal digits
    std::chrono::system_clock::time_point firstKept, lastKept;
};

// The full path that a record gives for a file: the path the system names it
// by once opened (see fileio::File::OpenedPath), so that every spelling of
// one file compares alike; for a file that is not there, the path as given,
// absolute and without "." and "..". Origins compare as path texts, without
// case on Windows. A record written before keeps its origin as written.
std::filesystem::path OriginPath(const std::filesystem::path& file);
bool SameOrigin(const std::filesystem::path& a, const std::filesystem::path& b);

// Where some bytes are kept: madeNow tells a copy made by this call from one
// that was there (whose record gained a time). notes: what was passed over
// on the way, in words (a record that could not be read).
struct KeptCopy {
    std::filesystem::path path;
    bool madeNow = false;
    std::vector<std::string> notes;
};

// Keeps bytes, the current content of the file original, in folder (created
// with its parents when missing): finds a copy of the same origin and
// content through the index, reads it, and adds the time to its record when
// it still holds those bytes (one that does not is set aside, with a note);
// or writes a new copy and its record, all flushed, the folder too, before
// it returns. Also removes what an earlier stop left in the folder (see
// RemoveLeftovers). Throws a BackupError when it cannot; no part-written copy
// or record is left under a backup's name. An empty folder path is a mistake
// of the caller (invalid_argument). The first form names the origin by the
// open file (what the action holds), the second by OriginPath.
KeptCopy Keep(const std::filesystem::path& folder, const fileio::File& original,
              std::span<const unsigned char> bytes,
              std::chrono::system_clock::time_point when = std::chrono::system_clock::now());
KeptCopy Keep(const std::filesystem::path& folder, const std::filesystem::path& original,
              std::span<const unsigned char> bytes,
              std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// One copy in a backups folder.
struct BackupEntry {
    std::filesystem::path path;
    std::filesystem::path fileName;  // the name of the file it is a copy of
    BackupTime time;                 // from its name
    int number = 1;                  // 2 for " (2)"
    std::uint64_t size = 0;
    std::optional<BackupRecord> record;  // none: its origin is unknown
    std::string recordProblem;           // why a record that is there could not be read
    // When the file last held these bytes, as far as is known: the record's
    // last time, else the time in the copy's name.
    std::chrono::system_clock::time_point LastKept() const;
    // LastKept as the user reads it, in local time: "2026-12-13 14:05:09",
    // with " (2)" for the second copy named in one second.
    std::string LastKeptText() const;
};

// The copies of files named fileName (a name, not a path) in folder, or of
// every name (ListAllBackups), each with its record as far as it can be
// read; the most recently kept first. None when the folder does not exist.
std::vector<BackupEntry> ListBackups(const std::filesystem::path& folder, const std::filesystem::path& fileName);
std::vector<BackupEntry> ListAllBackups(const std::filesystem::path& folder);

// The copy's entry when name is the name of a backup of a file named
// fileName; the second form takes a backup of a file of any name.
std::optional<BackupEntry> ParseBackupName(const std::filesystem::path& name, const std::filesystem::path& fileName);
std::optional<BackupEntry> ParseBackupName(const std::filesystem::path& name);

// Why file must not be changed by an action: it is a file in the backups
// folder, by identity (see fileio::NameInFolder): through the folder by any
// spelling, a symbolic link, "..", or a hard link elsewhere; a file not yet
// there is refused when its folder is the backups folder. The text names the
// original where the copy's record does: "Nothing was written: "..." is a
// copy kept in the backups folder "...", which is never changed. Its
// original is "..."." Empty when the file is no such copy. The second form
// asks of the file an action has opened, which is the one it would change.
std::optional<std::string> WhyNotToChange(const std::filesystem::path& file,
                                          const std::filesystem::path& backupsFolder);
std::optional<std::string> WhyNotToChange(const fileio::File& file, const std::filesystem::path& backupsFolder);

// Thrown, with WhyNotToChange's text, before anything is read for writing,
// when an action is asked to change a file in the backups folder.
class NotToChangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens file for reading and writing, held for exclusive use, as an action
// that changes it does; refused with a NotToChangeError ("<nothing>: " and
// WhyNotToChange's text) when what was opened is a copy in backupsFolder,
// or, when the open fails (a copy is read-only), the file the path names is.
fileio::File OpenToChange(const std::filesystem::path& file, const std::filesystem::path& backupsFolder,
                          const std::string& nothing);

// Thrown before anything is written when a restore cannot be made: a file
// that is no backup of the target, a copy whose bytes are not those its
// record says, a target that is itself a copy.
class RestoreRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when a restore fails once it has begun to write, or when the file
// read back is not the copy: the file may hold part of the copy. Its text
// names the copy of what the file held before the restore.
class PartlyRestoredError : public fileio::FileError {
public:
    PartlyRestoredError(const fileio::FileError& error, const std::string& text)
        : fileio::FileError(error.kind(), error.path(), text, error.refusal(), error.reason()) {}
};

struct Restored {
    bool changed = false;                         // false: the file held the backup's bytes already
    std::optional<std::filesystem::path> keptAs;  // where the bytes it held are kept
};

struct RestoreOptions {
    // The user chose, knowing it, a copy whose record cannot be read (so
    // whose bytes cannot be checked): restored all the same.
    bool allowUnchecked = false;
};

// Writes a backup back over its file: opens target once, for reading and
// writing, held for exclusive use; reads it and backupFile whole; keeps the
// target's bytes in backupsFolder first (as Keep does); then writes the
// backup's bytes over it, cuts it to their size, flushes it, reads it back
// and compares, and closes it. Refused (RestoreRefused) with nothing changed:
// a backupFile that is no backup of a file of target's name, one whose bytes
// differ from its record's, one whose record is there but cannot be read
// (unless options.allowUnchecked), a target that is a copy in the backups
// folder (by identity, as WhyNotToChange). A target that cannot be opened
// fails as any action does (fileio::FileError). From the first write on, a
// failure is a PartlyRestoredError.
Restored RestoreFromBackup(const std::filesystem::path& target, const std::filesystem::path& backupFile,
                           const std::filesystem::path& backupsFolder, const RestoreOptions& options = {});

}  // namespace backups
