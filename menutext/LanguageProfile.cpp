/*
 * Holds the fixed place tables of the two editions and the order in which the window shows the
 * slots. SelectProfile stores a pointer to one table in the caller's ActiveProfile and returns its
 * limits; LookupSlot then reads a place by slot number through that pointer. Every table is a
 * constexpr object at namespace scope, so each pointer and reference handed out stays valid for
 * the whole run.
 */
#include "menutext/LanguageProfile.h"

namespace menutext {
namespace {

// Entry n - 1 is slot n: the byte offset of its first code unit, then its room in characters.
constexpr LanguageProfile English{Language::English,
                                  {{{14688, 3},  {14700, 12}, {14916, 10}, {16280, 8},  {16300, 5},
                                    {16312, 5},  {16324, 5},  {16336, 4},  {16348, 14}, {16380, 14},
                                    {16412, 15}, {16444, 17}, {16480, 19}, {16520, 14}, {16552, 16},
                                    {16588, 20}, {16632, 14}, {16904, 14}, {16664, 18}, {16936, 12}}}};

constexpr LanguageProfile German{Language::German,
                                 {{{21980, 3},  {21992, 12}, {22260, 20}, {23924, 13}, {23952, 4},
                                   {23964, 5},  {23976, 5},  {23988, 5},  {24000, 19}, {24040, 18},
                                   {24080, 20}, {24124, 25}, {24176, 25}, {24228, 19}, {24268, 22},
                                   {24316, 25}, {24368, 14}, {24728, 22}, {24400, 28}, {24776, 15}}}};

// Numbers run 1 to 20 in order, so Slots[n - 1] is slot n, the same index as places;
// positionInGroup restarts at 1 in each group.
constexpr std::array<MenuSlot, SlotCount> Slots{{
    {1, "Misc: ", 1},           {2, "Misc: ", 2},           {3, "Misc: ", 3},
    {4, "Main Menu: ", 1},      {5, "Main Menu: ", 2},      {6, "Main Menu: ", 3},
    {7, "Main Menu: ", 4},      {8, "Main Menu: ", 5},      {9, "Settings Menu: ", 1},
    {10, "Settings Menu: ", 2}, {11, "Settings Menu: ", 3}, {12, "Settings Menu: ", 4},
    {13, "Settings Menu: ", 5}, {14, "Settings Menu: ", 6}, {15, "Settings Menu: ", 7},
    {16, "Settings Menu: ", 8}, {17, "Settings Menu: ", 9}, {18, "Settings Menu: ", 10},
    {19, "Game Menu: ", 1},     {20, "Game Menu: ", 2},
}};

}  // namespace

const std::array<MenuSlot, SlotCount>& MenuSlots() { return Slots; }

const LanguageProfile& ProfileFor(Language language) {
    // Every language other than German gets the English table.
    return language == Language::German ? German : English;
}

std::array<int, SlotCount> SelectProfile(ActiveProfile& active, Language language) {
    // active points at a static table, so it stays valid after this call returns.
    active = &ProfileFor(language);
    std::array<int, SlotCount> limits{};
    // limits[n] is the room of slot n + 1.
    for (int n = 0; n < SlotCount; ++n) limits[n] = active->places[n].limit;
    return limits;
}

std::optional<SlotPlace> LookupSlot(ActiveProfile active, int slot) {
    // Slot 0 or 21 gives none, as does a null active; slot 1 gives places[0].
    if (active == nullptr || slot < 1 || slot > SlotCount) return std::nullopt;
    return active->places[slot - 1];
}

}  // namespace menutext
