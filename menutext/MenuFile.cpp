/*
 * Loads and patches the twenty menu strings of topmenu_plugin.rco at one edition's places.
 * LoadMenuFile reads each slot, hands its text to deliver, notes the slots whose string does not
 * fill its room and then tries the other edition; the stored bytes it returns are the snapshot
 * PatchMenuFile expects. PatchMenuFile checks lengths, opens the file once through backups,
 * refuses when any slot differs from that snapshot, keeps a backup when the patch changes bytes,
 * then writes every field and flushes. A file error during writing becomes a PartlyPatchedError
 * carrying the backup's path.
 */
#include "menutext/MenuFile.h"

#include <optional>

#include "backups/Backups.h"
#include "fileio/File.h"
#include "menutext/MenuString.h"

namespace menutext {
namespace {

// A group caption such as "Main Menu: " without its trailing ": ".
std::string GroupName(const MenuSlot& slot) {
    // "Main Menu: " becomes "Main Menu": trailing spaces and colons are both stripped.
    std::string name = slot.group;
    while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
    return name;
}

void CheckFit(const LanguageProfile& profile, const std::array<std::string, 20>& texts,
              const std::array<int, 20>& limits) {
    std::string tooLong;
    for (int n = 0; n < SlotCount; ++n) {
        // A limit outside 0 to the place's own room is a caller's error, thrown before any file is
        // opened.
        if (limits[n] < 0 || limits[n] > profile.places[n].limit)
            throw std::invalid_argument("limit " + std::to_string(limits[n]) + " of slot " + std::to_string(n + 1) +
                                        " is outside its field of " + std::to_string(profile.places[n].limit));
        // Length is texts[n].size(), the string's bytes; every slot is checked first, so one
        // message lists each text that is too long.
        if (static_cast<int>(texts[n].size()) > limits[n]) {
            const MenuSlot& slot = MenuSlots()[n];
            // One line per slot, such as "Main Menu 2 (slot 5): 14 characters, limit 12".
            tooLong += "\n" + GroupName(slot) + " " + std::to_string(slot.positionInGroup) + " (slot " +
                       std::to_string(slot.number) + "): " + std::to_string(texts[n].size()) +
                       " characters, limit " + std::to_string(limits[n]);
        }
    }
    if (!tooLong.empty())
        throw TextTooLongError("Nothing was written: these texts are longer than their place in the file:" +
                               tooLong);
}

// The largest room, 28 characters, and its 0 unit.
constexpr std::size_t LargestRoom = 2 * (28 + 1);

// The bytes of the place's room and its 0 unit, or fewer where the file
// ends; whether they hold a string that fills the room.
bool RoomFilled(std::span<const unsigned char> room, const SlotPlace& place) {
    // The room is decoded as a stored string, then judged against the place's limit.
    StoredString stored;
    DecodeUnits(room, stored);
    return FillsItsRoom(stored, place.limit);
}

// Two bytes per character plus two for the 0 unit: a limit of 14 gives 30 bytes.
std::size_t RoomSize(const SlotPlace& place) { return 2 * (static_cast<std::size_t>(place.limit) + 1); }

// Whether every string at the profile's places fills its room; reads each
// room and its 0 unit, and no further.
bool EditionFits(fileio::File& file, const LanguageProfile& profile) {
    // Size is read once; a room reaching past it returns false before any read, so Read never runs
    // past the end.
    const std::uint64_t fileSize = file.Size();
    for (const SlotPlace& place : profile.places) {
        unsigned char room[LargestRoom];
        const std::size_t size = RoomSize(place);
        // The first test keeps a room within the LargestRoom buffer.
        if (size > sizeof room || place.offset + std::uint64_t{size} > fileSize) return false;
        file.Seek(place.offset);
        file.Read(room, size);
        if (!RoomFilled(std::span(room, size), place)) return false;
    }
    return true;
}

std::string SlotList(const std::vector<int>& slots) {
    std::string list;
    for (std::size_t i = 0; i < slots.size(); ++i)
        list += (i == 0 ? "" : i + 1 == slots.size() ? " and " : ", ") + std::to_string(slots[i]);
    return list;
}

// Throws FileChangedError, naming the slots, when now is not expected.
void CheckUnchanged(const std::filesystem::path& path, const MenuSnapshot& now, const MenuSnapshot& expected) {
    std::vector<int> changed;
    // Stored bytes are compared slot by slot; changed holds 1-based slot numbers.
    for (int n = 0; n < SlotCount; ++n)
        if (now.stored[n] != expected.stored[n]) changed.push_back(n + 1);
    if (changed.empty()) return;
    throw FileChangedError("Nothing was written: \"" + fileio::DisplayPath(path) +
                           "\" has changed since it was loaded: " +
                           (changed.size() == 1 ? "the text of slot " : "the texts of slots ") + SlotList(changed) +
                           (changed.size() == 1 ? " is" : " are") +
                           " no longer as loaded.");
}

}  // namespace

const LanguageProfile& OtherProfile(const LanguageProfile& profile) {
    // English gives German, German gives English.
    return ProfileFor(profile.language == Language::English ? Language::German : Language::English);
}

MenuSnapshot SnapshotOf(std::span<const unsigned char> file, const LanguageProfile& profile) {
    MenuSnapshot snapshot;
    snapshot.language = profile.language;
    for (int n = 0; n < SlotCount; ++n) {
        const std::size_t offset = profile.places[n].offset;
        StoredString stored;
        // A slot whose offset lies at or past the end keeps an empty stored string; otherwise
        // DecodeUnits gets every byte from the offset onward.
        if (offset < file.size()) DecodeUnits(file.subspan(offset), stored);
        snapshot.stored[n] = std::move(stored.bytes);
    }
    return snapshot;
}

bool EditionFits(std::span<const unsigned char> file, const LanguageProfile& profile) {
    for (const SlotPlace& place : profile.places) {
        const std::size_t size = RoomSize(place);
        // Any room that does not lie wholly inside the file means the edition does not fit.
        if (place.offset + size > file.size() || !RoomFilled(file.subspan(place.offset, size), place)) return false;
    }
    return true;
}

MenuLoad LoadMenuFile(const std::filesystem::path& path, const LanguageProfile& profile, const Deliver& deliver) {
    // The file is held for the whole load, so no other program that locks it can change it between
    // slots.
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    MenuLoad load;
    load.strings.language = profile.language;
    for (int n = 0; n < SlotCount; ++n) {
        StoredString stored = ReadStoredString(file, profile.places[n].offset);
        if (!FillsItsRoom(stored, profile.places[n].limit)) load.fit.slotsNotFitting.push_back(n + 1);
        // deliver is called for slots 1 to 20 in order while the file is still open.
        deliver(n + 1, stored.text);
        load.strings.stored[n] = std::move(stored.bytes);
    }
    // The other edition is tried only when some slot does not fit, on the same open file.
    if (!load.fit.Fits()) load.fit.otherEditionFits = EditionFits(file, OtherProfile(profile));
    // An explicit Close, so a failure to close is thrown rather than lost in the destructor.
    file.Close();
    return load;
}

MenuSnapshot PatchMenuFile(const std::filesystem::path& path, const LanguageProfile& profile,
                           const std::array<std::string, 20>& texts, const std::array<int, 20>& limits,
                           const MenuSnapshot& expected, const std::filesystem::path& backupsFolder) {
    // A snapshot of one edition's places compared at the other's offsets would always differ.
    if (expected.language != profile.language)
        throw std::invalid_argument("strings loaded under one edition, patched under the other");
    // Too-long texts are refused before the file is opened.
    CheckFit(profile, texts, limits);
    // One open for the whole patch: what is checked is what is written over.
    fileio::File file = backups::OpenToChange(path, backupsFolder, "Nothing was written");
    const std::vector<unsigned char> before = backups::ReadForBackup(file);
    // The check uses the bytes of the same open that is then written, so nothing can change in
    // between.
    CheckUnchanged(path, SnapshotOf(before, profile), expected);
    // The file as the patch leaves it; kept first when that changes it.
    std::vector<unsigned char> after = before;
    std::array<std::vector<unsigned char>, SlotCount> fields;
    for (int n = 0; n < SlotCount; ++n) {
        fields[n] = EncodeField(texts[n], limits[n]);
        const std::size_t offset = profile.places[n].offset;
        // A field past the end grows after with zero bytes, so the returned snapshot matches what
        // Write leaves.
        if (after.size() < offset + fields[n].size()) after.resize(offset + fields[n].size(), 0);
        std::copy(fields[n].begin(), fields[n].end(), after.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    std::optional<std::filesystem::path> keptAs;
    // A backup is kept only when the patch changes bytes; otherwise keptAs stays empty and the
    // fields are still written.
    if (after != before) keptAs = backups::Keep(backupsFolder, file, before).path;
    try {
        for (int n = 0; n < SlotCount; ++n) {
            // Only the fields are written; the bytes between them are left as they were.
            file.Seek(profile.places[n].offset);
            file.Write(fields[n].data(), fields[n].size());
        }
        file.Flush();
        file.Close();
    } catch (const fileio::FileError& error) {
        // A failure in any write, the flush or the close may leave some fields written; the error
        // carries the backup path, if one was kept.
        throw PartlyPatchedError(error, keptAs);
    }
    // Built from after rather than read back; it is the snapshot the next patch expects.
    return SnapshotOf(after, profile);
}

}  // namespace menutext
