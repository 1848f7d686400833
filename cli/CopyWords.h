// How quirnel-cli's backups and restore name a kept copy: its times and
// where it came from, in the window's words.
#pragma once

#include <optional>
#include <string>

#include "backups/RestoreList.h"

namespace cli {

// When the copy was first kept, the time in its name: "2026-12-13 22:48:44".
std::string FirstKept(const backups::BackupEntry& entry);

// When the file held these bytes again later, as its record says:
// "22:51:48", the date too when another day; none when not again.
std::optional<std::string> KeptAgain(const backups::BackupEntry& entry);

// "2026-12-13 22:48:44", or "2026-12-13 22:48:44, again 22:51:48".
std::string CopyTimes(const backups::BackupEntry& entry);

// Where the copy came from, seen from the file: "this file", "other folder:
// ...", "origin unknown", or what is wrong with its record ("its record is
// damaged").
std::string CopyMark(const backups::RestoreCandidate& copy);

}  // namespace cli
