/*
 * Converts menu strings between the file's 16-bit little-endian units and the program's one-byte
 * text. ReadStoredString reads a string in 64-byte chunks and passes each to DecodeUnits, which
 * keeps its progress in the StoredString (text, dropped units, raw bytes, terminated) from one
 * chunk to the next. FillsItsRoom judges the result against a slot's limit, and EncodeField builds
 * the bytes a patch writes.
 */
#include "menutext/MenuString.h"

#include <algorithm>

namespace menutext {

// Stops at the 0 unit, at fewer than two bytes left, or at 2 * MaxStringUnits bytes in all.
// Example: 41 00 E9 00 00 00 42 00 gives text "A\xE9", terminated, and returns 6; 42 00 is left.
std::size_t DecodeUnits(std::span<const unsigned char> bytes, StoredString& stored) {
    std::size_t used = 0;
    while (!stored.terminated && used + 1 < bytes.size() && stored.bytes.size() + used < 2 * MaxStringUnits) {
        // Low byte first: 0x41, 0x20 is the unit 0x2041.
        const unsigned unit = bytes[used] | static_cast<unsigned>(bytes[used + 1]) << 8;
        used += 2;
        if (unit == 0)
            stored.terminated = true;
        else if (unit <= 0xFF)
            stored.text.push_back(static_cast<char>(unit));
        else
            ++stored.dropped;
    }
    // Only the bytes used are kept, so an odd byte or what follows the 0 unit stays with the
    // caller.
    stored.bytes.insert(stored.bytes.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(used));
    return used;
}

// A limit of 10 needs exactly 10 kept characters, none dropped, then the 0 unit; 9 or 11 fails.
bool FillsItsRoom(const StoredString& stored, int limit) {
    return stored.terminated && stored.dropped == 0 && limit >= 0 &&
           stored.text.size() == static_cast<std::size_t>(limit);
}

StoredString ReadStoredString(fileio::File& file, std::uint32_t offset) {
    file.Seek(offset);
    StoredString stored;
    // A field of the largest limit, 28 characters and its 0 unit, fits in one read.
    unsigned char chunk[64];
    const auto cannotRead = [&](const std::string& why) {
        return fileio::FileError(fileio::ErrorKind::Read, file.path(),
                                 "Cannot read the menu text at byte " + std::to_string(offset) + " of \"" +
                                     fileio::DisplayPath(file.path()) + "\": " + why);
    };
    for (;;) {
        const std::size_t got = file.ReadUpTo(chunk, sizeof chunk);
        DecodeUnits(std::span(chunk, got), stored);
        // Bytes of the chunk past the 0 unit are left unused.
        if (stored.terminated) return stored;
        // Tested before the short read, so a string that reaches the cap gets this reason.
        if (stored.bytes.size() >= 2 * MaxStringUnits)
            throw cannotRead("the text there does not end within " + std::to_string(2 * MaxStringUnits) + " bytes");
        if (got < sizeof chunk) throw cannotRead("the file ends before the text does");
    }
}

std::string ReadMenuString(fileio::File& file, std::uint32_t offset) { return ReadStoredString(file, offset).text; }

// Example: "Hi" with limit 4 gives 48 00 69 00 20 00 20 00. A text longer than limit is written
// whole, not cut.
std::vector<unsigned char> EncodeField(const std::string& text, int limit) {
    std::vector<unsigned char> field;
    field.reserve(2 * static_cast<std::size_t>(std::max(limit, static_cast<int>(text.size()))));
    for (char character : text) field.insert(field.end(), {static_cast<unsigned char>(character), 0});
    for (int n = static_cast<int>(text.size()); n < limit; ++n) field.insert(field.end(), {' ', 0});
    return field;
}

}  // namespace menutext
