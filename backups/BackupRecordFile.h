// A copy's record as a file: its text, read under a shared hold that waits
// out another program's write, and a time added under the record's own hold.
// For the rooms of backups/ only; callers use Backups.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backups/Backups.h"

namespace backups {

// How long a record or an index that another running program holds for
// writing is waited for before it counts as unreadable.
inline constexpr std::chrono::seconds HeldFileWait{5};

// Opens path for reading beside other readers (shared), or for this
// program's own use (exclusive); while another program holds it the other
// way, tries again until HeldFileWait has passed. A hold by this program
// itself is not waited for.
fileio::File OpenWaiting(const std::filesystem::path& path, bool shared);

// The origin's text in a record or an index: UTF-8, with "%", line feeds and
// carriage returns escaped, so that any path is one line.
std::string EscapedPath(const std::filesystem::path& origin);
std::optional<std::filesystem::path> UnescapedPath(const std::string& text);

std::string RecordText(const std::filesystem::path& origin, std::uint64_t size, const std::string& sha256,
                       std::chrono::system_clock::time_point when);

// The record of copy: none when there is no record file; a problem when one
// is there but cannot be read or is no record.
struct RecordRead {
    std::optional<BackupRecord> record;
    std::string problem;
};
RecordRead ReadRecord(const std::filesystem::path& copy);

// Adds a time to a record, under the record's own hold. The line feed before
// it ends a line that an earlier stop may have cut short.
void AddKeptTime(const std::filesystem::path& record, std::chrono::system_clock::time_point when);

}  // namespace backups
