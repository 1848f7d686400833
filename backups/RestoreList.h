// Which backups a restore offers, and in what order: the one list that the
// window's "Restore from Backup..." shows and quirnel-cli's backups and
// restore go by, so that both front ends offer and preselect the same copy.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backups/Backups.h"

namespace backups {

// Where a copy came from, seen from the file it would be written over.
enum class CopySource {
    ChosenFile,          // that very file: the chosen file's own history
    OwnFile,             // a VAG file's copy, going back to the file it came from
    ElsewhereOrUnknown,  // a chosen file's name, from another folder or of unknown origin
};

// The heading a copy is listed under: the file it came from, and for a file
// in none of the chosen files' folders, that folder.
enum class GroupKind {
    ChosenFile,     // a chosen file's own copies
    VagBeside,      // a VAG file in the folder of a chosen file
    OtherFolder,    // a file of another folder, VAG or of a chosen file's name
    UnknownOrigin,  // copies without a record, or whose record cannot be read
};

struct CopyGroup {
    GroupKind kind = GroupKind::ChosenFile;
    std::filesystem::path file;    // the origin the copies came from; empty when unknown
    std::filesystem::path folder;  // the folder of file; empty when unknown
    friend bool operator==(const CopyGroup&, const CopyGroup&) = default;
};

// A backup, and the file it would be written over.
struct RestoreCandidate {
    BackupEntry entry;
    CopySource source = CopySource::ChosenFile;
    std::filesystem::path target;
    // Which of the chosen files target is (its index); none for a VAG copy
    // going back to its own file.
    std::optional<std::size_t> chosen;
    CopyGroup group;
    // The first copy ever kept of its origin (the earliest first-kept time
    // among that origin's copies): the file as it was before any change.
    bool firstKept = false;
};

struct RestoreList {
    std::vector<RestoreCandidate> copies;
    // The copy of the bytes a chosen file held just before its last change:
    // the first, when the list begins with a chosen file's own copy, and no
    // copy of that file's name has a record that cannot be read.
    std::optional<std::size_t> preselected;
    // The copy whose record cannot be read that stood in the way of the
    // preselection: it may be the newer copy of the file, and only its
    // record could tell.
    std::optional<std::size_t> unreadable;
};

// What a row says of a copy whose record cannot be read.
inline constexpr char UnreadableRecordText[] = "its record cannot be read";

// The copies in folder that can go back to one of the chosen files (empty
// paths stand for files not chosen) or to their own, grouped by the file they
// came from, each group's most recently kept first: first each chosen file's
// own copies, in the order chosen; then the copies of VAG files (ColdBoot.vag,
// a padded VAG file) from the chosen files' folders, each going back to the
// path its record names; then, folder by folder, the copies from other
// folders, VAG files or of a chosen file's name; last, copies of a chosen
// file's name of unknown origin. Files, and other folders, come in the order
// of their most recently kept copy. Copies of other names are left out.
RestoreList ListRestoreCandidates(const std::vector<std::filesystem::path>& chosen,
                                  const std::filesystem::path& folder);

// The copies that can be written over file alone, as the command line offers
// them: the list for file chosen alone, less the VAG copies of other names
// (they go back to their own files). A VAG copy of file's name from another
// folder keeps its place, now as a copy from elsewhere to be written over file.
RestoreList ListRestoreCandidates(const std::filesystem::path& file, const std::filesystem::path& folder);

// When a copy was kept, in local time: the time in its name, when it was first
// kept, and where the same bytes were kept again later, the last such time,
// with its date when that differs: "kept 2026-12-13 22:48:44, again
// 22:51:48", "kept 2026-12-13 22:48:44, again 2026-12-14 08:00:00".
std::string KeptTimesText(const BackupEntry& entry);
// Its parts: the first time with its date ("2026-12-13 22:48:44"), and the
// later one as KeptTimesText gives it, none where the bytes were kept once.
std::string FirstKeptText(const BackupEntry& entry);
std::optional<std::string> KeptAgainText(const BackupEntry& entry);

}  // namespace backups
