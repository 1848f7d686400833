// A menu string in the file: UTF-16LE code units ending in a 0 unit. In the
// program: ISO 8859-1 bytes, the same values 1 to 255.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "fileio/File.h"

namespace menutext {

// Reads the string that begins at offset. Units above 255 are dropped. Throws
// a read error when the file ends before the 0 unit.
std::string ReadMenuString(fileio::File& file, std::uint32_t offset);

// Opens the file for writing and overwrites the field at offset with text,
// padded with spaces to limit characters, one 2-byte write per character. No
// terminator is written: the unit after the field keeps its value.
void WriteMenuString(const std::filesystem::path& path, std::uint32_t offset, const std::string& text,
                     int limit);

}  // namespace menutext
