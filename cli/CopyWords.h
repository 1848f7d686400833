// How quirnel-cli's backups and restore name a kept copy: its times and
// where it came from, in the window's words.
#pragma once

#include <string>

#include "backups/RestoreList.h"

namespace cli {

// "2026-12-13 22:48:44", or "2026-12-13 22:48:44, again 22:51:48".
std::string CopyTimes(const backups::BackupEntry& entry);

// Where the copy came from, seen from the file: "this file", "other folder:
// ...", "origin unknown", or what is wrong with its record ("its record is
// damaged").
std::string CopyMark(const backups::RestoreCandidate& copy);

}  // namespace cli
