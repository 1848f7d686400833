// What the rooms of backups/ share about writing the folder: new files under
// the program's own temporary names, the folder made with its parents, and
// the first words of a failed backup. For backups/ only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fileio/File.h"

namespace backups {

using Text = std::filesystem::path::string_type;  // names as the system holds them

// "Nothing was written: the backup of "..." could not be made: "
std::string NothingWritten(const std::filesystem::path& original);

// size bytes of file from its start.
std::vector<unsigned char> ReadWhole(fileio::File& file, std::uint64_t size);

bool EndsWith(const Text& text, const char* suffix);

// Creates folder with the levels above it that are missing; each new level
// is a new name in the level above, flushed there.
void MakeFolder(const std::filesystem::path& folder);

// A name for a file while it is written, which no listing takes for a backup
// or a record: "<name>.quirnel-<time>-<random>.partial", the time in seconds
// since 1970 and both as 16 hexadecimal digits; random, so that two programs
// writing at once never share one.
std::filesystem::path PartialName(const std::filesystem::path& fileName);
// When the clean-up may take name for one of those: the time in it, for one
// made so; the epoch for the older form "<name>.<16 hex digits>.partial", whose
// age its file's time tells; none for every other name.
std::optional<std::chrono::system_clock::time_point> PartialNameTime(const std::filesystem::path& name);

// Writes a new file whole and flushes it; one of that name is replaced.
void WriteNewFile(const std::filesystem::path& file, std::span<const unsigned char> bytes);

void RemoveQuietly(const std::optional<std::filesystem::path>& file);

}  // namespace backups
