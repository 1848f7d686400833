// The restore list as a history, the same for the window and quirnel-cli:
// copies grouped by the file they came from, the first copy kept of each
// marked, the times a copy was kept, and what each copy holds against its
// file as it is now. On synthetic files.
#include <gtest/gtest.h>

#include <map>

#include "backupinfo/WhatItHolds.h"
#include "backups/Backups.h"
#include "backups/RestoreList.h"
#include "menutext/LanguageProfile.h"
#include "startsound/StartupSound.h"
#include "support/MusicLikeSound.h"
#include "support/TestSupport.h"
#include "vagcodec/VagCodec.h"

using namespace testsupport;
using namespace backups;
using menutext::Language;
using menutext::ProfileFor;

namespace {

constexpr BackupTime Noon{2026, 12, 13, 12, 0, 0};

std::chrono::system_clock::time_point MinutesAfterNoon(int minutes) {
    return FromLocalTime(Noon) + std::chrono::minutes(minutes);
}

struct RestoreListTest : ::testing::Test {
    TempDir dir;
    std::filesystem::path folder = dir / "Backups";
    std::filesystem::path menu = dir / "topmenu_plugin.rco", opening = dir / "opening_plugin.rco";
    void TearDown() override { EXPECT_EQ(fileio::OpenFileCount(), 0); }
};

const char* KindName(GroupKind kind) {
    switch (kind) {
        case GroupKind::ChosenFile: return "chosen";
        case GroupKind::VagBeside: return "beside";
        case GroupKind::OtherFolder: return "other";
        case GroupKind::UnknownOrigin: return "unknown";
    }
    return "?";
}

// Copies of known names and times: each chosen file's own copies first, the
// VAG files of their folder next, other folders by their newest copy, copies
// of unknown origin last; each group's newest first, its first copy marked.
TEST_F(RestoreListTest, CopiesAreGroupedByTheFileTheyCameFrom) {
    std::map<std::filesystem::path, std::string> names;
    const auto keep = [&](const std::filesystem::path& file, unsigned seed, int minute, const char* name) {
        names[Keep(folder, file, Pattern(50, seed), MinutesAfterNoon(minute)).path] = name;
    };
    keep(menu, 1, 0, "menu A");
    keep(menu, 2, 20, "menu B");
    keep(menu, 1, 30, "menu A");  // A's bytes again: A is the newest, and still the first kept
    keep(opening, 3, 5, "opening");
    keep(dir / "ColdBoot.vag", 4, 10, "vag beside");
    keep(dir / "other" / "ColdBoot.vag", 5, 1, "other vag");
    keep(dir / "other" / "topmenu_plugin.rco", 6, 40, "other menu");
    keep(dir / "third" / "chime.vag", 7, 2, "third vag");
    keep(dir / "unlisted.rco", 8, 50, "unlisted");
    const std::filesystem::path unknown = folder / BackupName("topmenu_plugin.rco", {2026, 12, 13, 11, 0, 0});
    WriteAll(unknown, Pattern(50, 9));
    names[unknown] = "unknown";

    struct Case {
        std::vector<std::filesystem::path> chosen;  // one file: the command line's form
        std::vector<std::string> listed;            // name, group kind, "first" when marked
    };
    const Case cases[] = {
        {{menu, opening},
         {"menu A chosen first", "menu B chosen", "opening chosen first", "vag beside beside first",
          "other menu other first", "other vag other first", "third vag other first", "unknown unknown"}},
        {{{}, opening},
         {"opening chosen first", "vag beside beside first", "third vag other first", "other vag other first"}},
        {{menu}, {"menu A chosen first", "menu B chosen", "other menu other first", "unknown unknown"}},
    };
    for (const Case& c : cases) {
        const RestoreList list =
            c.chosen.size() == 1 ? ListRestoreCandidates(c.chosen[0], folder) : ListRestoreCandidates(c.chosen, folder);
        std::vector<std::string> listed;
        for (const RestoreCandidate& copy : list.copies) {
            listed.push_back(names[copy.entry.path] + " " + KindName(copy.group.kind) + (copy.firstKept ? " first" : ""));
            if (copy.entry.record) {
                EXPECT_TRUE(SameOrigin(copy.group.file, copy.entry.record->origin)) << listed.back();
                EXPECT_EQ(copy.group.folder, copy.group.file.parent_path()) << listed.back();
            }
        }
        EXPECT_EQ(listed, c.listed) << c.chosen.back();
        EXPECT_EQ(list.preselected, std::optional<std::size_t>(0)) << c.chosen.back();
        EXPECT_FALSE(list.unreadable);
    }
    const RestoreList list = ListRestoreCandidates(menu, folder);
    EXPECT_EQ(KeptTimesText(list.copies[0].entry), "kept 2026-12-13 12:00:00, again 12:30:00");
    EXPECT_EQ(KeptTimesText(list.copies[1].entry), "kept 2026-12-13 12:20:00");
}

// A copy whose record cannot be read may be the newest of the file: the list
// then preselects nothing and names that copy. One of another name does not
// stand in the way.
TEST_F(RestoreListTest, ACopyWhoseRecordCannotBeReadStopsThePreselection) {
    Keep(folder, menu, Pattern(50, 1), MinutesAfterNoon(0));
    Keep(folder, opening, Pattern(50, 2), MinutesAfterNoon(0));
    struct Case {
        const char* damagedName;
        std::optional<std::size_t> preselected, unreadable;
    };
    const Case cases[] = {{"opening_plugin.rco", 0, std::nullopt}, {"topmenu_plugin.rco", std::nullopt, 2}};
    for (const Case& c : cases) {
        const std::filesystem::path copy = folder / BackupName(c.damagedName, {2026, 12, 13, 11, 0, 0});
        WriteAll(copy, Pattern(50, 3));
        WriteAll(RecordPath(copy), {'x', '\n'});
        const RestoreList list = ListRestoreCandidates({menu, opening}, folder);
        EXPECT_EQ(list.preselected, c.preselected) << c.damagedName;
        EXPECT_EQ(list.unreadable, c.unreadable) << c.damagedName;
        if (list.unreadable) {
            EXPECT_EQ(list.copies.at(*list.unreadable).entry.path, copy);
            EXPECT_EQ(list.copies.at(*list.unreadable).group.kind, GroupKind::UnknownOrigin);
        }
        std::filesystem::remove(RecordPath(copy));
        std::filesystem::remove(copy);
    }
}

TEST(KeptTimes, TheFirstTimeAndTheLastWhenTheyDiffer) {
    struct Case {
        std::optional<std::chrono::minutes> again;  // after the first; none: no record
        const char* shown;
    };
    const Case cases[] = {
        {std::nullopt, "kept 2026-12-13 12:00:00"},
        {std::chrono::minutes(0), "kept 2026-12-13 12:00:00"},
        {std::chrono::minutes(3), "kept 2026-12-13 12:00:00, again 12:03:00"},
        {std::chrono::hours(21), "kept 2026-12-13 12:00:00, again 2026-12-14 09:00:00"},
    };
    for (const Case& c : cases) {
        BackupEntry entry;
        entry.time = Noon;
        entry.number = 2;  // the name's " (2)" is no part of the time
        if (c.again) entry.record = BackupRecord{"/x", 1, "", FromLocalTime(Noon), FromLocalTime(Noon) + *c.again};
        EXPECT_EQ(KeptTimesText(entry), c.shown);
    }
}

// A menu copy against the file now: the captions that differ, kept → now,
// three named and the rest counted; or the same captions; or a copy or a file
// not of the edition, said plainly.
TEST_F(RestoreListTest, AMenuCopyHoldsTheCaptionsThatDifferFromNow) {
    const menutext::LanguageProfile& english = ProfileFor(Language::English);
    const Bytes base = FullMenuFile(english).bytes;
    const auto with = [&](std::vector<std::pair<int, std::string>> captions) {
        Bytes bytes = base;
        for (const auto& [slot, text] : captions)
            Put(bytes, english.places[slot - 1].offset, PatchedField(text, english.places[slot - 1].limit));
        return bytes;
    };
    const Bytes now = with({{4, "Home"}, {5, "b"}, {6, "c"}, {7, "d"}, {8, "e"}, {9, "Hallo"}});
    WriteAll(menu, now);
    struct Case {
        Bytes copy;
        std::optional<Language> edition;
        std::string holds;
    };
    const Case cases[] = {
        {now, Language::English, "the same captions as now"},
        {now, std::nullopt, "the same captions as now"},
        {with({{4, "Home"}, {5, "b"}, {6, "c"}, {7, "d"}, {8, "e"}, {9, "Gr\xFC\xDF" "e"}}), Language::English,
         "1 caption differs from now (kept \u2192 now): Settings Menu 1: \"Gr\u00FC\u00DFe\" \u2192 \"Hallo\""},
        {with({{4, "Settings"}, {5, "B"}, {6, "C"}, {7, "D"}, {8, "E"}, {9, "Hallo"}}), Language::English,
         "5 captions differ from now (kept \u2192 now): Main Menu 1: \"Settings\" \u2192 \"Home\"; "
         "Main Menu 2: \"B\" \u2192 \"b\"; Main Menu 3: \"C\" \u2192 \"c\"; +2 more"},
        {FullMenuFile(ProfileFor(Language::German)).bytes, Language::English,
         "a menu file of the German edition, not of the English one"},
        {Pattern(MenuFileSize, 5), Language::English,
         "not a menu file of the English edition: its strings do not fill the places of its captions"},
        {now, Language::German, "a menu file of the English edition, not of the German one"},
    };
    const std::filesystem::path copy = dir / "copy.rco";
    for (const Case& c : cases) {
        WriteAll(copy, c.copy);
        EXPECT_EQ(backupinfo::WhatItHolds(copy, "topmenu_plugin.rco", menu, c.edition), c.holds);
    }
    // The file as it is now not of the edition, or not there.
    WriteAll(copy, now);
    WriteAll(menu, Pattern(MenuFileSize, 6));
    EXPECT_EQ(backupinfo::WhatItHolds(copy, "topmenu_plugin.rco", menu, Language::English),
              "a menu file of the English edition; the file now is not of that edition");
    std::filesystem::remove(menu);
    EXPECT_TRUE(backupinfo::WhatItHolds(copy, "topmenu_plugin.rco", menu, Language::English)
                    .starts_with("a menu file of the English edition; the file cannot be read now: "));
}

// A sound copy, of an opening file or a VAG file: its length and rate, and
// whether the file holds the same sound now.
TEST_F(RestoreListTest, ASoundCopyHoldsItsLengthAndWhetherItIsTheSoundNow) {
    // 2800 samples give 2828 with the leading silent block: 0.257 s at 11025 Hz.
    const Bytes shortSound = vagcodec::EncodeVag(MusicLikeSound(2800 / 11025.0, 11025), 11025, "short");
    const Bytes longSound = vagcodec::EncodeVag(MusicLikeSound(5600 / 22050.0, 22050), 22050, "long");
    Bytes padded = shortSound;
    padded.resize(startsound::SoundLength, 0);
    const std::filesystem::path vag = dir / "chime.vag";
    struct Case {
        std::filesystem::path file;
        Bytes copy, now;
        std::string holds;
    };
    const Case cases[] = {
        {opening, InsertedOpening(OpeningFile(1), shortSound), InsertedOpening(OpeningFile(2), shortSound),
         "a sound of 0.257 s at 11025 Hz, the same sound as now"},
        {opening, InsertedOpening(OpeningFile(1), shortSound), InsertedOpening(OpeningFile(1), longSound),
         "a sound of 0.257 s at 11025 Hz, not the sound now (0.255 s at 22050 Hz)"},
        {opening, OpeningFile(1, 1000), OpeningFile(1),
         "not an opening_plugin.rco as expected: it has 1000 bytes, not 254344; neither copy of the sound (at bytes "
         "35000 and 135880) starts with a VAG header"},
        {opening, InsertedOpening(OpeningFile(1, 200000), shortSound), OpeningFile(1),
         "not an opening_plugin.rco as expected: it has 200000 bytes, not 254344; a sound of 0.257 s at 11025 Hz; "
         "the file now holds no sound that can be played"},
        {vag, shortSound, padded, "a sound of 0.257 s at 11025 Hz, the same sound as now"},
        {vag, longSound, Pattern(300, 1),
         "a sound of 0.255 s at 22050 Hz; the file now holds no sound that can be played"},
        {vag, Pattern(300, 2), shortSound, "not a VAG sound: it does not start with \"VAGp\""},
    };
    const std::filesystem::path copy = dir / "copy";
    for (const Case& c : cases) {
        WriteAll(copy, c.copy);
        WriteAll(c.file, c.now);
        EXPECT_EQ(backupinfo::WhatItHolds(copy, c.file.filename(), c.file), c.holds) << c.holds;
    }
    // A copy of more bytes than any backup is not read.
    std::filesystem::resize_file(copy, LargestFile + 1);
    EXPECT_EQ(backupinfo::WhatItHolds(copy, "chime.vag", vag),
              "it has " + std::to_string(LargestFile + 1) + " bytes, more than any backup");
    EXPECT_EQ(backupinfo::WhatItHolds(copy, "notes.txt", vag), "");
}

}  // namespace
