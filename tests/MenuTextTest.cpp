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

// A string is read to MaxStringUnits units, its 0 unit among them, and no
// further: one that has not ended by then is a read error, however long the
// file, and so is a whole file of one endless string at each slot's load.
TEST(MenuString, ReadsNoFurtherThanItsBound) {
    TempDir dir;
    Bytes bytes = Utf16Field(std::u16string(MaxStringUnits - 1, u'y'));
    const Bytes endless = Utf16Field(std::u16string(4 * MaxStringUnits, u'x'));
    bytes.insert(bytes.end(), endless.begin(), endless.end());
    WriteAll(dir / "menu", bytes);
    fileio::File file = fileio::File::Open(dir / "menu", fileio::OpenMode::Read);
    EXPECT_EQ(ReadMenuString(file, 0), std::string(MaxStringUnits - 1, 'y'));
    const auto endlessAt = static_cast<std::uint32_t>(2 * MaxStringUnits);
    for (std::uint32_t offset : {endlessAt, static_cast<std::uint32_t>(endlessAt + 2 * MaxStringUnits + 2)}) {
        const fileio::FileError error = Caught([&] { ReadStoredString(file, offset); });
        EXPECT_EQ(error.kind(), fileio::ErrorKind::Read);
        EXPECT_NE(std::string(error.what()).find("at byte " + std::to_string(offset) + " of"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("the text there does not end within 2048 bytes"), std::string::npos)
            << error.what();
    }
    file.Close();

    // The strings a patch compares with end at the same bound as the load's.
    const MenuSnapshot snapshot = SnapshotOf(endless, ProfileFor(Language::English));
    for (const auto& stored : snapshot.stored) EXPECT_LE(stored.size(), 2 * MaxStringUnits);

    // The whole file one string: the load stops at slot 1, delivers nothing,
    // and leaves the file as it was.
    const Bytes oneString(1 << 20, 'x');
    WriteAll(dir / "topmenu_plugin.rco", oneString);
    for (Language language : {Language::English, Language::German}) {
        int delivered = 0;
        const fileio::FileError error = Caught([&] {
            LoadMenuFile(dir / "topmenu_plugin.rco", ProfileFor(language), [&](int, const std::string&) { ++delivered; });
        });
        EXPECT_EQ(error.kind(), fileio::ErrorKind::Read);
        EXPECT_NE(std::string(error.what()).find("does not end"), std::string::npos) << error.what();
        EXPECT_EQ(delivered, 0);
        EXPECT_EQ(fileio::OpenFileCount(), 0);
    }
    EXPECT_TRUE(ReadAll(dir / "topmenu_plugin.rco") == oneString);
}

// The field a patch writes: the text padded to the limit, no terminator.
TEST(MenuString, EncodesPaddedFieldWithoutTerminator) {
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
    for (const Case& c : cases) EXPECT_EQ(EncodeField(c.text, c.limit), c.field) << c.text;
}

}  // namespace
