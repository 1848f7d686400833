#include <gtest/gtest.h>

#include <algorithm>

#include "backups/Backups.h"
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
