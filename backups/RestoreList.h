// Which backups a restore offers, and in what order: the one list that the
// window's "Restore from Backup..." shows and quirnel-cli's backups and
// restore go by, so that both front ends offer and preselect the same copy.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "backups/Backups.h"

namespace backups {

// Where a copy came from, seen from the file it would be written over.
enum class CopySource {
    ChosenFile,          // that very file: the chosen file's own history
    OwnFile,             // a VAG file's copy, going back to the file it came from
    ElsewhereOrUnknown,  // a chosen file's name, from another folder or of unknown origin
};

// A backup, and the file it would be written over.
struct RestoreCandidate {
    BackupEntry entry;
    CopySource source = CopySource::ChosenFile;
    std::filesystem::path target;
    // Which of the chosen files target is (its index); none for a VAG copy
    // going back to its own file.
    std::optional<std::size_t> chosen;
};

struct RestoreList {
    std::vector<RestoreCandidate> copies;
    // The copy of the bytes a chosen file held just before its last change:
    // the first, when the list begins with a chosen file's own copy.
    std::optional<std::size_t> preselected;
};

// The copies in folder that can go back to one of the chosen files (empty
// paths stand for files not chosen) or to their own: first the copies that
// came from a chosen file's own path, the most recently kept first; then the
// copies of VAG files (ColdBoot.vag, a padded VAG file) that have a record,
// each going back to the path it names, the most recently kept first; last,
// copies of a chosen file's name from another folder or of unknown origin,
// the most recently kept first. Copies of other names are left out.
RestoreList ListRestoreCandidates(const std::vector<std::filesystem::path>& chosen,
                                  const std::filesystem::path& folder);

// The copies that can be written over file alone, as the command line offers
// them: the list for file chosen alone, less the VAG copies of other names
// (they go back to their own files). A VAG copy of file's name from another
// folder keeps its place, now as a copy from elsewhere to be written over file.
RestoreList ListRestoreCandidates(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace backups
