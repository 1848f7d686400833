/*
 * Builds the English phrases that name an edition and a list of slot numbers, and joins them into
 * one sentence about a file that is not of an edition.
 */
#include "menutext/EditionWording.h"

namespace menutext {

std::string EditionName(const LanguageProfile& profile) {
    return profile.language == Language::German ? "German" : "English";
}

std::string SlotsText(const std::vector<int>& numbersOfSlots) {
    // Chosen by count alone, whatever the numbers are.
    if (numbersOfSlots.size() == SlotCount) return "all twenty slots";
    if (numbersOfSlots.size() == 1) return "slot " + std::to_string(numbersOfSlots.front());
    std::string text = "slots ";
    // For {3, 5, 19} the loop writes "3, 5" and the last number follows " and ": "slots 3, 5 and
    // 19".
    for (std::size_t n = 0; n + 1 < numbersOfSlots.size(); ++n)
        text += (n > 0 ? ", " : "") + std::to_string(numbersOfSlots[n]);
    return text + " and " + std::to_string(numbersOfSlots.back());
}

std::string NotOfTheEdition(const std::string& path, const LanguageProfile& profile,
                            const std::vector<int>& slotsNotFitting) {
    return path + " is not a topmenu_plugin.rco of the " + EditionName(profile) + " edition: the texts of " +
           SlotsText(slotsNotFitting) + " do not fill their places as that edition's texts do.";
}

}  // namespace menutext
