// Where the twenty editable menu strings lie in each language edition of
// topmenu_plugin.rco, and how many characters fit in each.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace menutext {

enum class Language { English, German };

// A slot's string: its first code unit's byte offset, and its room in characters.
struct SlotPlace { std::uint32_t offset; int limit; };

struct LanguageProfile { Language language; std::array<SlotPlace, 20> places; };  // places[n - 1] is slot n

inline constexpr int SlotCount = 20;

// One editable string as the window shows it: slot n sits in the n-th edit,
// inside the group box with this caption.
struct MenuSlot {
    int number;
    const char* group;
    int positionInGroup;  // 1 for the first edit of its group box
};
const std::array<MenuSlot, SlotCount>& MenuSlots();

const LanguageProfile& ProfileFor(Language language);

// The profile chosen last; none (nullptr) until the first choice.
using ActiveProfile = const LanguageProfile*;

// Makes the profile of language the active one and returns its twenty limits,
// slot 1 first, for the edits.
std::array<int, SlotCount> SelectProfile(ActiveProfile& active, Language language);

// The place of slot (1 to 20) under the active profile; none without one.
std::optional<SlotPlace> LookupSlot(ActiveProfile active, int slot);

}  // namespace menutext
