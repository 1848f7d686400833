// The menu file loaded and patched whole, in each edition: what a load finds,
// what a patch writes, and what it refuses to write.
#include <gtest/gtest.h>

#include <functional>

#include "backups/Backups.h"
#include "menutext/MenuFile.h"
#include "menutext/MenuString.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace menutext;

namespace {

std::array<std::string, 20> LoadAll(const std::filesystem::path& path, const LanguageProfile& profile,
                                    std::vector<int>* order = nullptr, MenuSnapshot* strings = nullptr) {
    std::array<std::string, 20> texts;
    MenuLoad load = LoadMenuFile(path, profile, [&](int slot, const std::string& text) {
        texts[slot - 1] = text;
        if (order) order->push_back(slot);
    });
    if (strings) *strings = load.strings;
    return texts;
}

class MenuFileEdition : public ::testing::TestWithParam<Language> {};

// Strings of exactly their limits load whole, and patch back byte for byte.
TEST_P(MenuFileEdition, FullFileLoadsAndPatchesBackUnchanged) {
    const LanguageProfile& profile = ProfileFor(GetParam());
    const MenuFixture fixture = FullMenuFile(profile);
    TempDir dir;
    WriteAll(dir / "topmenu_plugin.rco", fixture.bytes);
    std::vector<int> order;
    MenuSnapshot strings;
    const auto texts = LoadAll(dir / "topmenu_plugin.rco", profile, &order, &strings);
    EXPECT_EQ(texts, fixture.texts);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    // The load keeps each string's bytes with its 0 unit, as they lie in the file.
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(strings.stored[n], Slice(fixture.bytes, profile.places[n].offset, 2 * (profile.places[n].limit + 1)));
    EXPECT_EQ(strings, AsLoaded(dir / "topmenu_plugin.rco", profile));
    EXPECT_EQ(PatchMenuFile(dir / "topmenu_plugin.rco", profile, texts, LimitsOf(profile), strings, dir / "Backups"),
              strings);
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);
    // Nothing changed, so nothing was kept.
    EXPECT_FALSE(std::filesystem::exists(dir / "Backups"));
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// Edited texts land at this edition's offsets, padded, and nothing else moves.
TEST_P(MenuFileEdition, PatchPadsEachFieldAndTouchesNothingElse) {
    const LanguageProfile& profile = ProfileFor(GetParam());
    const Bytes original = Pattern(MenuFileSize, 11);
    TempDir dir;
    WriteAll(dir / "topmenu_plugin.rco", original);
    std::array<std::string, 20> texts;
    for (int n = 0; n < 20; ++n) texts[n] = std::string(static_cast<std::size_t>(n % 3), static_cast<char>('a' + n));
    const MenuSnapshot now = PatchMenuFile(dir / "topmenu_plugin.rco", profile, texts, LimitsOf(profile),
                                           AsLoaded(dir / "topmenu_plugin.rco", profile), dir / "Backups");

    Bytes expected = original;
    for (int n = 0; n < 20; ++n) Put(expected, profile.places[n].offset, PatchedField(texts[n], profile.places[n].limit));
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), expected);
    // What it returns is what a load would find now; the file as it was is kept.
    EXPECT_EQ(now, AsLoaded(dir / "topmenu_plugin.rco", profile));
    const auto kept = backups::ListBackups(dir / "Backups", "topmenu_plugin.rco");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(kept[0].path), original);
}

INSTANTIATE_TEST_SUITE_P(Editions, MenuFileEdition, ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return info.param == Language::English ? "English" : "German"; });

// Which slots of a load fit the edition it was loaded as, and whether the
// other edition would.
TEST(MenuFile, LoadTellsWhetherTheFileIsOfTheEdition) {
    const LanguageProfile& english = ProfileFor(Language::English);
    const LanguageProfile& german = ProfileFor(Language::German);
    const auto withShortStringsAt = [](Bytes bytes, const LanguageProfile& profile) {
        for (const SlotPlace& place : profile.places) Put(bytes, place.offset, Utf16Field(u"ab"));
        return bytes;
    };
    Bytes oneShort = FullMenuFile(english).bytes;  // slot 5 ends a unit early
    Put(oneShort, english.places[4].offset + 2 * (english.places[4].limit - 1), {0, 0});
    Bytes oneWide = FullMenuFile(english).bytes;   // slot 19 holds a unit above 255
    Put(oneWide, english.places[18].offset + 4, {0x41, 0x01});
    Bytes patched = FullMenuFile(english).bytes;
    {
        TempDir dir;
        WriteAll(dir / "menu", patched);
        PatchMenuFile(dir / "menu", english, EditedTexts(), LimitsOf(english), AsLoaded(dir / "menu", english),
                      dir / "Backups");
        patched = ReadAll(dir / "menu");
    }
    std::vector<int> all(20);
    for (int n = 0; n < 20; ++n) all[n] = n + 1;
    struct Case {
        const char* name;
        Bytes file;
        const LanguageProfile& loadedAs;
        std::vector<int> notFitting;
        bool otherFits;
    };
    const Case cases[] = {
        {"English as English", FullMenuFile(english).bytes, english, {}, false},
        {"German as German", FullMenuFile(german).bytes, german, {}, false},
        {"German as English", withShortStringsAt(FullMenuFile(german).bytes, english), english, all, true},
        {"English as German", withShortStringsAt(FullMenuFile(english).bytes, german), german, all, true},
        {"one string a character short", oneShort, english, {5}, false},
        {"one unit above 255", oneWide, english, {19}, false},
        {"patched by this program", patched, english, {}, false},
        {"neither edition", withShortStringsAt(Pattern(MenuFileSize, 13), english), english, all, false},
        {"German cut off inside its last place", Slice(withShortStringsAt(FullMenuFile(german).bytes, english), 0, 24780),
         english, all, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(dir / "menu", c.file);
        MenuFit fit;
        EXPECT_NO_THROW(fit = LoadMenuFile(dir / "menu", c.loadedAs, [](int, const std::string&) {}).fit);
        EXPECT_EQ(fit.slotsNotFitting, c.notFitting);
        EXPECT_EQ(fit.Fits(), c.notFitting.empty());
        EXPECT_EQ(fit.otherEditionFits, c.otherFits);
        EXPECT_EQ(ReadAll(dir / "menu"), c.file);
    }
    EXPECT_EQ(&OtherProfile(english), &german);
    EXPECT_EQ(&OtherProfile(german), &english);
}

TEST(MenuFile, LoadStopsAtTheFirstSlotTheFileCutsOff) {
    const LanguageProfile& profile = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(profile);
    TempDir dir;
    struct Case {
        std::size_t size;
        int delivered;
    };
    // Before slot 1; inside slot 3's string; before slot 18, which lies after 19.
    const Case cases[] = {{14000, 0}, {profile.places[2].offset + 6, 2}, {16900, 17}};
    for (const Case& c : cases) {
        WriteAll(dir / "short.rco", Slice(fixture.bytes, 0, c.size));
        std::vector<int> order;
        EXPECT_THROW(LoadAll(dir / "short.rco", profile, &order), fileio::FileError) << c.size;
        EXPECT_EQ(static_cast<int>(order.size()), c.delivered) << c.size;
        EXPECT_EQ(fileio::OpenFileCount(), 0);
    }
    EXPECT_THROW(LoadAll(dir / "absent.rco", profile), fileio::FileError);
}

// Too short to load, the file is patched all the same when it is as the
// caller found it, and grows to the end of the last field written; its own
// bytes stay. A missing file is not created.
TEST(MenuFile, PatchOfAShortFileGrowsIt) {
    const LanguageProfile& profile = ProfileFor(Language::German);
    TempDir dir;
    const Bytes original = Pattern(100, 12);
    WriteAll(dir / "short.rco", original);
    PatchMenuFile(dir / "short.rco", profile, {}, LimitsOf(profile), AsLoaded(dir / "short.rco", profile),
                  dir / "Backups");
    const Bytes patched = ReadAll(dir / "short.rco");
    EXPECT_EQ(patched.size(), 24776u + 2 * 15);
    EXPECT_EQ(Slice(patched, 0, 100), original);
    EXPECT_EQ(Slice(patched, 21980, 6), (Bytes{0x20, 0, 0x20, 0, 0x20, 0}));

    EXPECT_THROW(PatchMenuFile(dir / "missing", profile, {}, LimitsOf(profile), AsLoaded(dir / "short.rco", profile),
                               dir / "Backups"),
                 fileio::FileError);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A text longer than its field would overwrite the next string: nothing at
// all is written, and the error names every such slot.
TEST(MenuFile, TooLongTextsWriteNothing) {
    const LanguageProfile& german = ProfileFor(Language::German);
    const MenuFixture fixture = FullMenuFile(german);
    TempDir dir;
    WriteAll(dir / "topmenu_plugin.rco", fixture.bytes);
    std::array<std::string, 20> texts = fixture.texts;
    texts[3] = std::string(14, 'x');   // limit 13
    texts[19] = std::string(20, 'y');  // limit 15
    const MenuSnapshot loaded = AsLoaded(dir / "topmenu_plugin.rco", german);
    try {
        FaultPlan plan;
        PatchMenuFile(dir / "topmenu_plugin.rco", german, texts, LimitsOf(german), loaded, dir / "Backups");
        ADD_FAILURE() << "no error";
    } catch (const TextTooLongError& error) {
        EXPECT_STREQ(error.what(),
                     "Nothing was written: these texts are longer than their place in the file:\n"
                     "Main Menu 1 (slot 4): 14 characters, limit 13\n"
                     "Game Menu 2 (slot 20): 20 characters, limit 15");
    }
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);

    // Texts loaded under German that fit, then patched under English, are
    // checked against the English limits.
    const auto english = LimitsOf(ProfileFor(Language::English));
    EXPECT_THROW(PatchMenuFile(dir / "topmenu_plugin.rco", ProfileFor(Language::English), fixture.texts, english,
                               AsLoaded(dir / "topmenu_plugin.rco", ProfileFor(Language::English)), dir / "Backups"),
                 TextTooLongError);
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);

    // A limit wider than the field is refused the same way.
    auto wide = LimitsOf(german);
    wide[0] = 4;
    EXPECT_THROW(PatchMenuFile(dir / "topmenu_plugin.rco", german, {}, wide, loaded, dir / "Backups"),
                 std::invalid_argument);
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "Backups"));
}

TEST(MenuFile, HeldFileIsRefusedAndLeftAsItWas) {
    const LanguageProfile& profile = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(profile);
    TempDir dir;
    WriteAll(dir / "topmenu_plugin.rco", fixture.bytes);
    const MenuSnapshot loaded = AsLoaded(dir / "topmenu_plugin.rco", profile);
    fileio::File holder = fileio::File::Open(dir / "topmenu_plugin.rco", fileio::OpenMode::Read);
    EXPECT_THROW(LoadAll(dir / "topmenu_plugin.rco", profile), fileio::FileError);
    EXPECT_THROW(PatchMenuFile(dir / "topmenu_plugin.rco", profile, {}, LimitsOf(profile), loaded, dir / "Backups"),
                 fileio::FileError);
    holder.Close();
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);
}

// The patch checks, under the hold it writes under, that the strings are
// those loaded: a change by another program in any of them is never written
// over, while a change elsewhere in the file is no concern of the patch.
TEST(MenuFile, FileChangedSinceItsLoadIsNotWritten) {
    const LanguageProfile& english = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(english);
    const SlotPlace slot4 = english.places[3], slot20 = english.places[19];
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        const char* changed;  // the slots named, or nullptr when the patch goes on
    };
    const Case cases[] = {
        {"one caption by another program", [&](Bytes& b) { Put(b, slot4.offset, PatchedField("Other", slot4.limit)); },
         "the text of slot 4 is"},
        {"a unit above 255 in place of one of 1 to 255", [&](Bytes& b) { b[slot20.offset + 1] = 0x01; },
         "the text of slot 20 is"},
        {"a string run on past its 0 unit", [&](Bytes& b) { Put(b, slot4.offset + 2 * slot4.limit, {'x', 0}); },
         "the text of slot 4 is"},
        {"two captions", [&](Bytes& b) {
             Put(b, english.places[0].offset, {'Z', 0});
             Put(b, slot20.offset, {'Z', 0});
         }, "the texts of slots 1 and 20 are"},
        {"cut off inside the last string", [&](Bytes& b) { b.resize(english.places[19].offset + 4); },
         "the text of slot 20 is"},
        {"a byte between the strings", [&](Bytes& b) { b[slot4.offset - 1] ^= 0xFF; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "topmenu_plugin.rco";
        WriteAll(path, fixture.bytes);
        const MenuSnapshot loaded = LoadMenuFile(path, english, [](int, const std::string&) {}).strings;
        Bytes changed = fixture.bytes;
        c.change(changed);
        WriteAll(path, changed);
        if (!c.changed) {
            EXPECT_NO_THROW(PatchMenuFile(path, english, EditedTexts(), LimitsOf(english), loaded, dir / "Backups"));
            EXPECT_EQ(CopyNames(dir / "Backups").size(), 1u);
            continue;
        }
        FaultPlan plan;
        try {
            PatchMenuFile(path, english, EditedTexts(), LimitsOf(english), loaded, dir / "Backups");
            ADD_FAILURE() << "patched";
        } catch (const FileChangedError& error) {
            EXPECT_EQ(std::string(error.what()), "Nothing was written: \"" + fileio::DisplayPath(path) +
                                                     "\" has changed since it was loaded: " + c.changed +
                                                     " no longer as loaded.");
        }
        EXPECT_EQ(ReadAll(path), changed);
        EXPECT_FALSE(std::filesystem::exists(dir / "Backups"));
        // One open, one read of it all, and nothing else.
        ASSERT_EQ(plan.steps().size(), 2u);
        EXPECT_EQ(plan.steps()[1].operation, fileio::Operation::Read);
    }
}

// A patch returns the strings as it leaves them: the next patch expects
// those, and no longer the ones of the load.
TEST(MenuFile, PatchAfterPatchExpectsTheFileAsLastPatched) {
    const LanguageProfile& german = ProfileFor(Language::German);
    const MenuFixture fixture = FullMenuFile(german);
    TempDir dir;
    const auto path = dir / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    const MenuSnapshot loaded = LoadMenuFile(path, german, [](int, const std::string&) {}).strings;

    const MenuSnapshot first = PatchMenuFile(path, german, EditedTexts(), LimitsOf(german), loaded, dir / "Backups");
    const Bytes afterFirst = ReadAll(path);
    std::array<std::string, 20> again = EditedTexts();
    again[7] = "Neu";
    EXPECT_THROW(PatchMenuFile(path, german, again, LimitsOf(german), loaded, dir / "Backups"), FileChangedError);
    EXPECT_EQ(ReadAll(path), afterFirst);
    const MenuSnapshot second = PatchMenuFile(path, german, again, LimitsOf(german), first, dir / "Backups");
    EXPECT_EQ(second, AsLoaded(path, german));
    Bytes expected = afterFirst;
    Put(expected, german.places[7].offset, PatchedField("Neu", german.places[7].limit));
    EXPECT_EQ(ReadAll(path), expected);

    // The file as loaded and as first patched are kept, newest first.
    const auto kept = backups::ListBackups(dir / "Backups", "topmenu_plugin.rco");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(ReadAll(kept[0].path), afterFirst);
    EXPECT_EQ(ReadAll(kept[1].path), fixture.bytes);

    // Strings loaded under one edition are no check for the other.
    EXPECT_THROW(PatchMenuFile(path, ProfileFor(Language::English), {}, LimitsOf(ProfileFor(Language::English)),
                               second, dir / "Backups"),
                 std::invalid_argument);
    EXPECT_EQ(ReadAll(path), expected);
}

}  // namespace
