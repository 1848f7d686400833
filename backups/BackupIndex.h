// The copies in a backups folder by their content, so that the copy of some
// bytes is found without reading every record. The folder's "index" holds,
// for each SHA-256 of bytes kept, a file of that name (64 hexadecimal
// digits) that lists, a line each, the names of the copies made of them; and
// "complete" once every copy then in the folder was listed. A name is listed
// before its copy takes it, so a copy is never missed; a name listed whose
// copy is gone, or whose record says other bytes, is passed over. A folder
// without "complete" (made before the index was kept, or whose index was
// deleted) is indexed anew from its records.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace backups {

std::filesystem::path IndexFolder(const std::filesystem::path& folder);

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
