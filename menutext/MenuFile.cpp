#include "menutext/MenuFile.h"

#include "fileio/File.h"
#include "menutext/MenuString.h"

namespace menutext {
namespace {

// A group caption such as "Main Menu: " without its trailing ": ".
std::string GroupName(const MenuSlot& slot) {
    std::string name = slot.group;
    while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
    return name;
}

void CheckFit(const LanguageProfile& profile, const std::array<std::string, 20>& texts,
              const std::array<int, 20>& limits) {
    std::string tooLong;
    for (int n = 0; n < SlotCount; ++n) {
        if (limits[n] < 0 || limits[n] > profile.places[n].limit)
            throw std::invalid_argument("limit " + std::to_string(limits[n]) + " of slot " + std::to_string(n + 1) +
                                        " is outside its field of " + std::to_string(profile.places[n].limit));
        if (static_cast<int>(texts[n].size()) > limits[n]) {
            const MenuSlot& slot = MenuSlots()[n];
            tooLong += "\n" + GroupName(slot) + " " + std::to_string(slot.positionInGroup) + " (slot " +
                       std::to_string(slot.number) + "): " + std::to_string(texts[n].size()) +
                       " characters, limit " + std::to_string(limits[n]);
        }
    }
    if (!tooLong.empty())
        throw TextTooLongError("Nothing was written: these texts are longer than their place in the file:" +
                               tooLong);
}

// Whether every string at the profile's places fills its room; reads each
// room and its 0 unit, and no further.
bool EditionFits(fileio::File& file, const LanguageProfile& profile) {
    const std::uint64_t fileSize = file.Size();
    for (const SlotPlace& place : profile.places) {
        unsigned char room[2 * (28 + 1)];
        const std::size_t size = 2 * (static_cast<std::size_t>(place.limit) + 1);
        if (size > sizeof room || place.offset + std::uint64_t{size} > fileSize) return false;
        file.Seek(place.offset);
        file.Read(room, size);
        StoredString stored;
        DecodeUnits(std::span(room, size), stored);
        if (!FillsItsRoom(stored, place.limit)) return false;
    }
    return true;
}

}  // namespace

const LanguageProfile& OtherProfile(const LanguageProfile& profile) {
    return ProfileFor(profile.language == Language::English ? Language::German : Language::English);
}

MenuFit LoadMenuFile(const std::filesystem::path& path, const LanguageProfile& profile, const Deliver& deliver) {
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    MenuFit fit;
    for (int n = 0; n < SlotCount; ++n) {
        const StoredString stored = ReadStoredString(file, profile.places[n].offset);
        if (!FillsItsRoom(stored, profile.places[n].limit)) fit.slotsNotFitting.push_back(n + 1);
        deliver(n + 1, stored.text);
    }
    if (!fit.Fits()) fit.otherEditionFits = EditionFits(file, OtherProfile(profile));
    file.Close();
    return fit;
}

void PatchMenuFile(const std::filesystem::path& path, const LanguageProfile& profile,
                   const std::array<std::string, 20>& texts, const std::array<int, 20>& limits) {
    CheckFit(profile, texts, limits);
    for (int n = 0; n < SlotCount; ++n) WriteMenuString(path, profile.places[n].offset, texts[n], limits[n]);
}

}  // namespace menutext
