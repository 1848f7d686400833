// The folder where both front ends keep their backups, found once for both,
// without Qt, so that each restores what the other kept.
#pragma once

#include <filesystem>

namespace backups {

// The user's folder for the program's local data, plus "Quirnel/Backups":
// on Linux $XDG_DATA_HOME when it is an absolute path (a relative one is
// ignored, as the XDG rules ask, so that the folder does not move with the
// working folder), else $HOME/.local/share; on Windows the known folder for
// local application data. Empty when the system names no such place.
std::filesystem::path BackupsFolder();

}  // namespace backups
