// The words about menu files and their editions that the window and the
// command line both say.
#pragma once

#include <string>
#include <vector>

#include "menutext/LanguageProfile.h"

namespace menutext {

// "English" or "German".
std::string EditionName(const LanguageProfile& profile);

// "slot 5", "slots 3, 5 and 19", "all twenty slots".
std::string SlotsText(const std::vector<int>& numbersOfSlots);

// The file at path (as shown, UTF-8) is not one of the edition: why, in a
// sentence of its own.
std::string NotOfTheEdition(const std::string& path, const LanguageProfile& profile,
                            const std::vector<int>& slotsNotFitting);

}  // namespace menutext
