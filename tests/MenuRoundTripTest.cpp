// Randomised files, from a fixed seed: whatever strings of at most their
// limit a file holds, a load followed by a patch writes back exactly the
// loaded texts padded with spaces, and no other byte changes. Strings of
// exactly their limit come back byte for byte, and only they fit the edition.
#include <gtest/gtest.h>

#include <random>

#include "menutext/MenuFile.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace menutext;

namespace {

TEST(MenuRoundTrip, LoadThenPatchRewritesOnlyThePaddedFields) {
    std::mt19937 random(20261213);
    TempDir dir;
    const auto file = dir / "topmenu_plugin.rco";
    for (int round = 0; round < 200; ++round) {
        const LanguageProfile& profile = ProfileFor(round % 2 ? Language::German : Language::English);
        Bytes original = Pattern(MenuFileSize, static_cast<unsigned>(random()));
        std::array<Bytes, 20> fields;
        std::vector<int> notFitting;
        for (int n = 0; n < 20; ++n) {
            const SlotPlace place = profile.places[n];
            const int units = std::uniform_int_distribution<int>(0, place.limit)(random);
            std::u16string stored;
            std::string text;
            for (int i = 0; i < units; ++i) {
                // Now and then a unit above 255, which a load drops.
                const bool wide = std::uniform_int_distribution<int>(0, 15)(random) == 0;
                const auto unit = static_cast<char16_t>(wide ? std::uniform_int_distribution<int>(256, 0xFFFF)(random)
                                                             : std::uniform_int_distribution<int>(1, 255)(random));
                stored.push_back(unit);
                if (!wide) text.push_back(static_cast<char>(unit));
            }
            Put(original, place.offset, Utf16Field(stored));
            fields[n] = PatchedField(text, place.limit);
            if (units != place.limit || text.size() != stored.size()) notFitting.push_back(n + 1);
        }
        Bytes expected = original;
        for (int n = 0; n < 20; ++n) Put(expected, profile.places[n].offset, fields[n]);
        WriteAll(file, original);

        std::array<std::string, 20> loaded;
        const MenuLoad load =
            LoadMenuFile(file, profile, [&](int slot, const std::string& text) { loaded[slot - 1] = text; });
        ASSERT_EQ(load.fit.slotsNotFitting, notFitting) << "round " << round;
        ASSERT_EQ(load.strings, SnapshotOf(original, profile)) << "round " << round;
        PatchMenuFile(file, profile, loaded, LimitsOf(profile), load.strings, dir / "Backups");
        ASSERT_EQ(ReadAll(file), expected) << "round " << round;
    }
}

}  // namespace
