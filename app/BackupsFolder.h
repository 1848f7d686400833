// The folder where every action keeps the files as they were before it
// changed them.
#pragma once

#include <filesystem>

// AppLocalDataLocation + "/Backups". Empty, and every change refused, when
// the system names no such place.
std::filesystem::path BackupsFolder();

