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

}  // namespace

void LoadMenuFile(const std::filesystem::path& path, const LanguageProfile& profile, const Deliver& deliver) {
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    for (int n = 0; n < SlotCount; ++n) deliver(n + 1, ReadMenuString(file, profile.places[n].offset));
    file.Close();
}

void PatchMenuFile(const std::filesystem::path& path, const LanguageProfile& profile,
                   const std::array<std::string, 20>& texts, const std::array<int, 20>& limits) {
    CheckFit(profile, texts, limits);
    for (int n = 0; n < SlotCount; ++n) WriteMenuString(path, profile.places[n].offset, texts[n], limits[n]);
}

}  // namespace menutext
