// A menu file's captions as the captions and patch commands read them.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "cli/Command.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"

namespace cli {

// The profile --edition names; a UsageFault when missing or neither en nor de.
const menutext::LanguageProfile& EditionOption(const Arguments& arguments);

struct LoadedCaptions {
    menutext::MenuFit fit;
    menutext::MenuSnapshot strings;
    std::array<std::string, menutext::SlotCount> texts;  // as the window shows them: no trailing spaces
};

// The twenty captions at the edition's places. Where a string there runs
// past the bound a load reads to (as the other edition's may) and the file
// is not one of this edition, what the places hold is given all the same,
// each text cut at its slot's limit as the window's edit cuts it, with the
// fit that says so; a file of the edition that cannot be read throws the
// load's error.
LoadedCaptions LoadCaptions(const std::filesystem::path& file, const menutext::LanguageProfile& profile);

// Why the file is not of the edition: the hint, two sentences.
std::string NotOfTheEditionHint(const std::filesystem::path& file, const menutext::LanguageProfile& profile,
                                const menutext::MenuFit& fit);

// A slot's group box caption without its trailing ": ", as "Main Menu".
std::string GroupOf(int slot);

}  // namespace cli
