// The folder where the window keeps its backups, found without Qt, so that
// each front end restores what the other kept.
#pragma once

#include <filesystem>

namespace cli {

// As Qt's AppLocalDataLocation for an application named "Quirnel", plus
// "/Backups": on Linux $XDG_DATA_HOME/Quirnel/Backups, else
// $HOME/.local/share/Quirnel/Backups; on Windows the user's local
// application data folder + \Quirnel\Backups. Empty when the system names
// no such place.
std::filesystem::path BackupsFolder();

}  // namespace cli
