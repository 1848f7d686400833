// A menu string in the file: UTF-16LE code units ending in a 0 unit. In the
// program: ISO 8859-1 bytes, the same values 1 to 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "fileio/File.h"

namespace menutext {

// A string as it lies in the file: the text the program holds, and what the
// text alone does not show.
struct StoredString {
    std::string text;          // the units 1 to 255
    std::size_t dropped = 0;   // units above 255, left out of text
    bool terminated = false;   // the 0 unit was found
};

// Decodes bytes, two to a unit, onto stored until its 0 unit; an odd last byte
// is left. Returns the bytes used.
std::size_t DecodeUnits(std::span<const unsigned char> bytes, StoredString& stored);

// True when the string fills the room of a slot of this limit exactly, as
// every string of the edition's own file and of every file patched here does:
// limit units, each from 1 to 255, then the 0 unit.
bool FillsItsRoom(const StoredString& stored, int limit);

// Reads the string that begins at offset, up to its 0 unit. Throws a read
// error when the file ends before the 0 unit.
StoredString ReadStoredString(fileio::File& file, std::uint32_t offset);

// The text of the string at offset; units above 255 are dropped.
std::string ReadMenuString(fileio::File& file, std::uint32_t offset);

// Opens the file for writing and overwrites the field at offset with text,
// padded with spaces to limit characters, one 2-byte write per character. No
// terminator is written: the unit after the field keeps its value.
void WriteMenuString(const std::filesystem::path& path, std::uint32_t offset, const std::string& text,
                     int limit);

}  // namespace menutext
