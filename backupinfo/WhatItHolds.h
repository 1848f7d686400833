// What tells one kept copy from another: what it holds, set against the file
// it would be written over as that file is now. The restore list of the
// window and of quirnel-cli shows it in each row and in the restore's
// question.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "menutext/LanguageProfile.h"

namespace backupinfo {

// How many differing captions are named before "+N more".
inline constexpr int CaptionsNamed = 3;

// In words, what the copy backupFile of a file named fileName holds, against
// file (the file it would be written over) as it is now:
// - a topmenu_plugin.rco: the captions that differ, kept → now, read at the
//   places of edition ("Main Menu 1: "Home" → "Settings"", the first three,
//   then "+3 more"), or "the same captions as now"; without an edition, the
//   one the file now is of, else the one the copy is of. A copy or a file
//   that is not of that edition is said to be so, plainly.
// - an opening_plugin.rco or a .vag file: the sound's length and rate, and
//   whether the file holds the same sound now (the same samples at the same
//   rate).
// Empty for a file of another name. Reads the copy, and the file, whole
// through fileio, each only when it has at most backups::LargestFile bytes.
// A copy that cannot be read throws fileio::FileError; a file that cannot be
// read now is said to be so.
std::string WhatItHolds(const std::filesystem::path& backupFile, const std::filesystem::path& fileName,
                        const std::filesystem::path& file, std::optional<menutext::Language> edition = std::nullopt);

}  // namespace backupinfo
