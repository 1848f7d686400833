#include <gtest/gtest.h>

#include <algorithm>

#include "menutext/MenuFile.h"
#include "menutext/MenuString.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace menutext;

namespace {

std::uint32_t Span(int limit) { return (2u * (static_cast<std::uint32_t>(limit) + 1) + 3) / 4 * 4; }

// The table keeps the layout of the file: fields aligned, runs of fields back
// to back, and no two fields overlapping.
TEST(LanguageProfile, TablesKeepTheFileLayout) {
    for (Language language : {Language::English, Language::German}) {
        const auto& places = ProfileFor(language).places;
        for (const SlotPlace& place : places) {
            EXPECT_EQ(place.offset % 4, 0u);
            EXPECT_GE(place.limit, 3);
            EXPECT_LE(place.limit, 28);
        }
        const int fileOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 18, 20};
        for (int i = 0; i + 1 < 20; ++i) {
            const SlotPlace& here = places[fileOrder[i] - 1];
            const SlotPlace& next = places[fileOrder[i + 1] - 1];
            EXPECT_LE(here.offset + 2u * (here.limit + 1), next.offset) << "slot " << fileOrder[i];
        }
        for (int slot = 4; slot < 17; ++slot)
            EXPECT_EQ(places[slot - 1].offset + Span(places[slot - 1].limit), places[slot].offset) << slot;
        EXPECT_EQ(places[16].offset + Span(places[16].limit), places[18].offset);  // 17 -> 19
        EXPECT_EQ(places[17].offset + Span(places[17].limit), places[19].offset);  // 18 -> 20
        EXPECT_EQ(places[1].offset, places[0].offset + 12);
    }
    EXPECT_EQ(ProfileFor(Language::English).places[17].offset, 16904u);
    EXPECT_EQ(ProfileFor(Language::English).places[18].offset, 16664u);
    EXPECT_EQ(ProfileFor(Language::German).places[17].offset, 24728u);
    EXPECT_EQ(ProfileFor(Language::German).places[18].limit, 28);
    EXPECT_EQ(ProfileFor(Language::German).places[19].offset, 24776u);
}

TEST(LanguageProfile, SelectingAndLookingUp) {
    ActiveProfile active = nullptr;
    EXPECT_FALSE(LookupSlot(active, 1));

    const auto english = SelectProfile(active, Language::English);
    EXPECT_EQ(english[0], 3);
    EXPECT_EQ(english[2], 10);
    SelectProfile(active, Language::German);
    EXPECT_EQ(LookupSlot(active, 3)->limit, 20);
    EXPECT_EQ(SelectProfile(active, Language::English), english);
    EXPECT_EQ(active, &ProfileFor(Language::English));
    EXPECT_EQ(LookupSlot(active, 20)->offset, 16936u);
    EXPECT_FALSE(LookupSlot(active, 0));
    EXPECT_FALSE(LookupSlot(active, 21));
    EXPECT_STREQ(MenuSlots()[18].group, "Game Menu: ");
}

TEST(MenuString, ReadsStoredUnits) {
    const std::pair<Bytes, std::string> cases[] = {
        {{0x41, 0, 0x42, 0, 0, 0}, "AB"},
        {{0xC4, 0, 0, 0}, "\xC4"},
        {{0xAC, 0x20, 0x41, 0, 0, 0}, "A"},   // a unit above 255 is dropped
        {{0, 0, 0x41, 0}, ""},
        {{0xFF, 0, 0x01, 0, 0x00, 0x01, 0, 0}, "\xFF\x01"},
    };
    TempDir dir;
    for (const auto& [stored, text] : cases) {
        Bytes bytes = Pattern(10, 1);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        WriteAll(dir / "menu", bytes);
        fileio::File file = fileio::File::Open(dir / "menu", fileio::OpenMode::Read);
        EXPECT_EQ(ReadMenuString(file, 10), text);
    }
}

// A string fills its slot's room when it has exactly the limit in units, all
// from 1 to 255, and its 0 unit right after them.
TEST(MenuString, FillsItsRoomOnlyExactly) {
    struct Case {
        const char* name;
        Bytes stored;
        int limit;
        bool fills;
    };
    const Case cases[] = {
        {"exactly", Utf16Field(u"ABC"), 3, true},
        {"all of 1 to 255", Utf16Field(u"\u00FF\u0001\u00C4"), 3, true},
        {"one short", Utf16Field(u"AB"), 3, false},
        {"one long", Utf16Field(u"ABCD"), 3, false},
        {"empty", Utf16Field(u""), 3, false},
        {"a unit above 255", Utf16Field(u"A\u0100B"), 3, false},
        {"a unit above 255, text of the limit", Utf16Field(u"A\u0100B"), 2, false},
        {"no 0 unit", Slice(Utf16Field(u"ABC"), 0, 6), 3, false},
        {"an odd byte where the 0 unit goes", Slice(Utf16Field(u"ABC"), 0, 7), 3, false},
    };
    for (const Case& c : cases) {
        StoredString stored;
        const std::size_t used = DecodeUnits(c.stored, stored);
        EXPECT_EQ(FillsItsRoom(stored, c.limit), c.fills) << c.name;
        EXPECT_EQ(used, stored.terminated ? c.stored.size() : c.stored.size() / 2 * 2) << c.name;
    }
    // Decoding goes on across pieces, and stops at the 0 unit.
    StoredString stored;
    const Bytes bytes = Utf16Field(u"AB");
    DecodeUnits(Slice(bytes, 0, 2), stored);
    EXPECT_EQ(DecodeUnits(Bytes{0x42, 0, 0, 0, 0x43, 0}, stored), 4u);
    EXPECT_TRUE(FillsItsRoom(stored, 2));
    EXPECT_EQ(stored.text, "AB");
}

// A string longer than one read, and one that the file cuts off.
TEST(MenuString, ReadsAcrossChunksAndFailsWithoutTerminator) {
    TempDir dir;
    const std::u16string longText(100, u'x');
    WriteAll(dir / "menu", Utf16Field(longText));
    fileio::File file = fileio::File::Open(dir / "menu", fileio::OpenMode::Read);
    EXPECT_EQ(ReadMenuString(file, 0), std::string(100, 'x'));
    EXPECT_EQ(ReadMenuString(file, 200), "");
    for (std::uint32_t offset : {201u, 202u, 5000u}) {
        try {
            ReadMenuString(file, offset);
            ADD_FAILURE() << offset;
        } catch (const fileio::FileError& error) {
            EXPECT_EQ(error.kind(), fileio::ErrorKind::Read);
            EXPECT_NE(std::string(error.what()).find("ends before the text does"), std::string::npos);
        }
    }
    WriteAll(dir / "odd", {0x41, 0, 0x42});
    fileio::File odd = fileio::File::Open(dir / "odd", fileio::OpenMode::Read);
    EXPECT_THROW(ReadMenuString(odd, 0), fileio::FileError);
}

TEST(MenuString, WritesPaddedFieldWithoutTerminator) {
    struct Case {
        std::string text;
        int limit;
        Bytes field;
    };
    const Case cases[] = {
        {"AB", 3, {0x41, 0, 0x42, 0, 0x20, 0}},
        {"", 5, {0x20, 0, 0x20, 0, 0x20, 0, 0x20, 0, 0x20, 0}},
        {"abc", 3, {0x61, 0, 0x62, 0, 0x63, 0}},
        {"\xE9\xFF", 2, {0xE9, 0, 0xFF, 0}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const Bytes original = Pattern(40, 9);
        WriteAll(dir / "menu", original);
        WriteMenuString(dir / "menu", 8, c.text, c.limit);
        Bytes expected = original;
        Put(expected, 8, c.field);
        EXPECT_EQ(ReadAll(dir / "menu"), expected) << c.text;
    }
}

TEST(MenuString, WritingPastTheEndGrowsTheFileToTheFieldsEnd) {
    TempDir dir;
    WriteAll(dir / "menu", {1, 2, 3, 4});
    WriteMenuString(dir / "menu", 10, "A", 2);
    const Bytes grown = ReadAll(dir / "menu");
    ASSERT_EQ(grown.size(), 14u);
    EXPECT_EQ(Slice(grown, 0, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Slice(grown, 10, 4), (Bytes{0x41, 0, 0x20, 0}));
    EXPECT_THROW(WriteMenuString(dir / "missing", 0, "A", 1), fileio::FileError);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

std::array<std::string, 20> LoadAll(const std::filesystem::path& path, const LanguageProfile& profile,
                                    std::vector<int>* order = nullptr) {
    std::array<std::string, 20> texts;
    LoadMenuFile(path, profile, [&](int slot, const std::string& text) {
        texts[slot - 1] = text;
        if (order) order->push_back(slot);
    });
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
    const auto texts = LoadAll(dir / "topmenu_plugin.rco", profile, &order);
    EXPECT_EQ(texts, fixture.texts);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    PatchMenuFile(dir / "topmenu_plugin.rco", profile, texts, LimitsOf(profile));
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);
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
    PatchMenuFile(dir / "topmenu_plugin.rco", profile, texts, LimitsOf(profile));

    Bytes expected = original;
    for (int n = 0; n < 20; ++n) Put(expected, profile.places[n].offset, PatchedField(texts[n], profile.places[n].limit));
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), expected);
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
        PatchMenuFile(dir / "menu", english, EditedTexts(), LimitsOf(english));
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
        EXPECT_NO_THROW(fit = LoadMenuFile(dir / "menu", c.loadedAs, [](int, const std::string&) {}));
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

// Too short to load, the file is patched all the same and grows to the end
// of the last field written; its own bytes stay.
TEST(MenuFile, PatchOfAShortFileGrowsIt) {
    const LanguageProfile& profile = ProfileFor(Language::German);
    TempDir dir;
    const Bytes original = Pattern(100, 12);
    WriteAll(dir / "short.rco", original);
    PatchMenuFile(dir / "short.rco", profile, {}, LimitsOf(profile));
    const Bytes patched = ReadAll(dir / "short.rco");
    EXPECT_EQ(patched.size(), 24776u + 2 * 15);
    EXPECT_EQ(Slice(patched, 0, 100), original);
    EXPECT_EQ(Slice(patched, 21980, 6), (Bytes{0x20, 0, 0x20, 0, 0x20, 0}));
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
    try {
        FaultPlan plan;
        PatchMenuFile(dir / "topmenu_plugin.rco", german, texts, LimitsOf(german));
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
    EXPECT_THROW(PatchMenuFile(dir / "topmenu_plugin.rco", ProfileFor(Language::English), fixture.texts, english),
                 TextTooLongError);
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);

    // A limit wider than the field is refused the same way.
    auto wide = LimitsOf(german);
    wide[0] = 4;
    EXPECT_THROW(PatchMenuFile(dir / "topmenu_plugin.rco", german, {}, wide), std::invalid_argument);
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);
}

TEST(MenuFile, HeldFileIsRefusedAndLeftAsItWas) {
    const LanguageProfile& profile = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(profile);
    TempDir dir;
    WriteAll(dir / "topmenu_plugin.rco", fixture.bytes);
    fileio::File holder = fileio::File::Open(dir / "topmenu_plugin.rco", fileio::OpenMode::Read);
    EXPECT_THROW(LoadAll(dir / "topmenu_plugin.rco", profile), fileio::FileError);
    EXPECT_THROW(PatchMenuFile(dir / "topmenu_plugin.rco", profile, {}, LimitsOf(profile)), fileio::FileError);
    holder.Close();
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), fixture.bytes);
}

}  // namespace
