// Loading the twenty menu strings of a topmenu_plugin.rco, and patching them
// back in place.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "menutext/LanguageProfile.h"

namespace menutext {

using Deliver = std::function<void(int slot, const std::string& text)>;           // text: ISO 8859-1 bytes

// Opens the file once and hands each slot's text to deliver, slot 1 first,
// before the next is read. Throws the first open or read error; slots
// delivered before it stay delivered.
void LoadMenuFile(const std::filesystem::path& path, const LanguageProfile& profile, const Deliver& deliver);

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
