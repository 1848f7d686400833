// What a backup holds, told from its bytes with the checks the actions
// themselves make: a folder of its own, above menutext and startsound, which
// know nothing of each other, and above backups, which both of them use.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "menutext/LanguageProfile.h"

namespace backupinfo {

// The kinds of file the program keeps copies of, told by the name alone
// (without case, as Windows' names are).
enum class FileKind { Other, MenuFile, OpeningFile, VagFile };
FileKind KindOfFile(const std::filesystem::path& fileName);

// In words, for the list of backups, what the copy backupFile of a file named
// fileName holds: for a topmenu_plugin.rco the editions whose places its
// strings fill ("a menu file of the German edition"); for an
// opening_plugin.rco whether both copies of the sound start with a VAG header
// and its size is right, or what is not; for a .vag file whether it is a VAG
// sound, or why not. Empty for a file of another name. Reads the copy whole;
// failures throw fileio::FileError.
std::string DescribeBackup(const std::filesystem::path& backupFile, const std::filesystem::path& fileName);

// The editions whose places the strings of the menu-file copy backupFile
// fill: none, one, or both. Reads the copy whole; failures throw
// fileio::FileError.
std::vector<menutext::Language> MenuEditionsOf(const std::filesystem::path& backupFile);

}  // namespace backupinfo
