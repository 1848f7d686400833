// The copies in a backups folder by their content, so that the copy of some
// bytes is found without reading every record. The folder's "index" holds,
// for each SHA-256 of bytes kept, a file of that name (64 hexadecimal
// digits) that lists, a line each, the names of the copies made of them; and
// "complete" once every copy then in the folder was listed. A name is listed
// before its copy takes it, so a copy is never missed; a name listed whose
// copy is gone, or whose record says other bytes, is passed over. A folder
// without "complete" (made before the index was kept, or whose index was
// deleted) is indexed anew from its records. The time of "complete" is that
// of the folder's last clean-up (see RemoveLeftovers).
//
// The index is not flushed: it is a guide, and every copy it names is
// checked (its record, then its bytes) before it is trusted, so what a power
// cut takes of it costs no more than a second copy of the same bytes.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace backups {

std::filesystem::path IndexFolder(const std::filesystem::path& folder);

// How often a folder is cleaned up at most: its leftovers are removed once
// they are a day old, by the first backup an hour after the last clean-up,
// so that a backup does not go through every file of the folder each time.
inline constexpr std::chrono::hours CleanUpInterval{1};
bool CleanUpDue(const std::filesystem::path& folder);
void MarkCleanedUp(const std::filesystem::path& folder);

// The copies in folder that were made of bytes of this SHA-256, as far as
// the index lists them; notes: the copies passed over, in words, where the
// records were read to index the folder anew (a record that cannot be read).
struct ListedCopies {
    std::vector<std::filesystem::path> copies;
    std::vector<std::string> notes;
};
ListedCopies CopiesListedFor(const std::filesystem::path& folder, const std::string& sha256);

// Lists the copy's name under sha256, flushed, before the copy takes it.
void ListInIndex(const std::filesystem::path& folder, const std::string& sha256, const std::filesystem::path& copy);

}  // namespace backups
