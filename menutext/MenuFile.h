// Loading the twenty menu strings of a topmenu_plugin.rco, and patching them
// back in place.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

// Opens the file once and hands each slot's text to deliver, slot 1 first,
// before the next is read. Throws the first open or read error; slots
// delivered before it stay delivered. When a string does not fit its slot,
// the other edition's places are read too, in the same open, as far as
// their rooms reach.
MenuFit LoadMenuFile(const std::filesystem::path& path, const LanguageProfile& profile, const Deliver& deliver);

// The edition that is not this one.
const LanguageProfile& OtherProfile(const LanguageProfile& profile);

// Thrown before anything is written when a text does not fit its slot.
class TextTooLongError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes all twenty slots, each padded with spaces to its limit. A text
// longer than its limit would overwrite the next string in the file, so all
// are checked first and none is written then. Throws the first file error;
// slots written before it stay written.
void PatchMenuFile(const std::filesystem::path& path, const LanguageProfile& profile,
                   const std::array<std::string, 20>& texts, const std::array<int, 20>& limits);

}  // namespace menutext
