// The words the window uses about menu files and their editions.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include "menutext/LanguageProfile.h"

class TMenuEdit;

// "English" or "German".
QString EditionName(const menutext::LanguageProfile& profile);

// "slot 5", "slots 3, 5 and 19", "all twenty slots".
QString SlotsText(const std::vector<int>& numbersOfSlots);

// The path is not a file of the edition: why, in a sentence of its own.
QString NotOfTheEdition(const QString& path, const menutext::LanguageProfile& profile,
                        const std::vector<int>& slotsNotFitting);

// After NotOfTheEdition, for a load: whether the file is one of the other
// edition, and if so the question whether to load it as that one.
QString OtherEditionText(const menutext::LanguageProfile& other, bool otherEditionFits);

// The edit's text as the file's 8-bit characters. The edits let no other
// character in; should one get there all the same, this throws and nothing
// is written.
std::string MenuBytes(const TMenuEdit* edit);
