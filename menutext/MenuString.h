// A menu string in the file: UTF-16LE code units ending in a 0 unit. In the
// program: ISO 8859-1 bytes, the same values 1 to 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fileio/File.h"

namespace menutext {

// A string as it lies in the file: the text the program holds, and what the
// text alone does not show.
struct StoredString {
    std::string text;          // the units 1 to 255
    std::size_t dropped = 0;   // units above 255, left out of text
    bool terminated = false;   // the 0 unit was found
    std::vector<unsigned char> bytes;  // as stored, up to and with the 0 unit
};

// Decodes bytes, two to a unit, onto stored until its 0 unit; an odd last byte
// is left, and so is what lies past MaxStringUnits units of the string.
// Returns the bytes used, which it also appends to stored.bytes.
std::size_t DecodeUnits(std::span<const unsigned char> bytes, StoredString& stored);

// True when the string fills the room of a slot of this limit exactly, as
// every string of the edition's own file and of every file patched here does:
// limit units, each from 1 to 255, then the 0 unit.
bool FillsItsRoom(const StoredString& stored, int limit);

// The most units a menu string is read to, its 0 unit among them: far above
// the largest room (28 characters), and a bound on what a file of any size
// can make the program read and hold for one string.
inline constexpr std::size_t MaxStringUnits = 1024;

// Reads the string that begins at offset, up to its 0 unit. Throws a read
// error when the file ends before the 0 unit, or when the string has no 0
// unit within MaxStringUnits.
StoredString ReadStoredString(fileio::File& file, std::uint32_t offset);

// The text of the string at offset; units above 255 are dropped.
std::string ReadMenuString(fileio::File& file, std::uint32_t offset);

// The field a patch writes for text in a room of limit characters: text
// padded with spaces to limit characters, each as its byte and a 0 byte. No
// terminator: the unit after the field keeps its value.
std::vector<unsigned char> EncodeField(const std::string& text, int limit);

}  // namespace menutext
