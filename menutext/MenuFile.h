// Loading the twenty menu strings of a topmenu_plugin.rco, and patching them
// back in place.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "fileio/File.h"
#include "menutext/LanguageProfile.h"

namespace menutext {

using Deliver = std::function<void(int slot, const std::string& text)>;           // text: ISO 8859-1 bytes

// Whether a file is of the edition it was loaded as. Each string of a file of
// that edition fills its slot's room exactly (see FillsItsRoom); a string
// that does not lies elsewhere in this file, and a patch at this edition's
// places would write into other data.
struct MenuFit {
    std::vector<int> slotsNotFitting;  // 1 to 20, in order
    bool otherEditionFits = false;     // looked at only when some slot does not fit
    bool Fits() const { return slotsNotFitting.empty(); }
};

// The twenty strings of a file as they lie in it at one edition's places,
// slot 1 first: each one's bytes from its place up to and with its 0 unit,
// or to the end of the file when it has none. What a patch finds in the file
// before it writes must be what the window loaded (or last patched).
struct MenuSnapshot {
    Language language = Language::English;
    std::array<std::vector<unsigned char>, SlotCount> stored;
    friend bool operator==(const MenuSnapshot&, const MenuSnapshot&) = default;
};

// The strings at the profile's places in the bytes of a whole file.
MenuSnapshot SnapshotOf(std::span<const unsigned char> file, const LanguageProfile& profile);

struct MenuLoad {
    MenuFit fit;
    MenuSnapshot strings;  // as read; what a patch of the texts compares the file with
};

// Opens the file once and hands each slot's text to deliver, slot 1 first,
// before the next is read. Throws the first open or read error; slots
// delivered before it stay delivered. When a string does not fit its slot,
// the other edition's places are read too, in the same open, as far as
// their rooms reach.
MenuLoad LoadMenuFile(const std::filesystem::path& path, const LanguageProfile& profile, const Deliver& deliver);

// Whether every string of these bytes of a whole file, at the profile's
// places, fills its room: whether the file is one of that edition.
bool EditionFits(std::span<const unsigned char> file, const LanguageProfile& profile);

// The edition that is not this one.
const LanguageProfile& OtherProfile(const LanguageProfile& profile);

// Thrown before anything is written when a text does not fit its slot.
class TextTooLongError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown before anything is written when the strings in the file are no
// longer those it was loaded with (or last patched to): another program has
// changed it meanwhile, and a patch would write over that change.
class FileChangedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when a patch fails once it has begun to write: the file may hold
// some of the new fields and not others, and no longer the strings it was
// loaded with. Its kind, path and text are those of the file error beneath.
// Its text adds where the file's bytes from before the patch are kept.
class PartlyPatchedError : public fileio::FileError {
public:
    PartlyPatchedError(const fileio::FileError& error, const std::optional<std::filesystem::path>& keptAs)
        : fileio::FileError(error.kind(), error.path(),
                            std::string(error.what()) +
                                (keptAs ? "\nWhat the file held before the patch is kept as \"" +
                                              fileio::DisplayPath(*keptAs) + "\"."
                                        : std::string()),
                            error.refusal(), error.reason()) {}
};

// Writes all twenty slots, each padded with spaces to its limit. A text
// longer than its limit would overwrite the next string in the file, so all
// are checked first and none is written then. Then opens the file once, for
// reading and writing, held for exclusive use until the end: reads it whole,
// compares its strings with expected (FileChangedError when they differ),
// keeps a copy of it in backupsFolder (backups::Keep) unless the patch leaves
// it as it is, writes each field with one write, flushes and closes it. Returns the strings now in the file,
// which the next patch expects. Throws the first file error; one from the
// first write on is a PartlyPatchedError: slots written before it stay
// written, and their file's copy is kept.
MenuSnapshot PatchMenuFile(const std::filesystem::path& path, const LanguageProfile& profile,
                           const std::array<std::string, 20>& texts, const std::array<int, 20>& limits,
                           const MenuSnapshot& expected, const std::filesystem::path& backupsFolder);

}  // namespace menutext
