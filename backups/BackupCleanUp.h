// The clean-up of what an earlier stop left in a backups folder.
#pragma once

#include <filesystem>

namespace backups {

// Removes, a day after they were made and only while no program holds them
// (Keep asks for it at most once an hour: see CleanUpInterval),
// the files this program named and an earlier stop left behind: files still
// under its own temporary names (in the folder and its index), and records
// whose copy never got its name. A copy or a record that the list shows is
// never taken, whatever its name ("chime.partial 2026-... .partial").
void RemoveLeftovers(const std::filesystem::path& folder);

}  // namespace backups
