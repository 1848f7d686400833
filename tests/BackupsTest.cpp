#include <gtest/gtest.h>

#include <map>

#include "backupinfo/BackupInfo.h"
#include "backups/Backups.h"
#include "backups/RestoreList.h"
#include "backups/Sha256.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace backups;

namespace {

constexpr BackupTime Time{2026, 12, 13, 14, 5, 9};

// 14:05:09 local time on 13 December 2026, as the clock gives it.
std::chrono::system_clock::time_point At(const BackupTime& time) {
    std::tm local{};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(BackupNames, TellTheFileTheDateAndTheTime) {
    struct Case {
        const char8_t* file;
        int number;
        const char8_t* name;
        const char* shown;  // what the window and quirnel-cli show of its time
    };
    const Case cases[] = {
        {u8"topmenu_plugin.rco", 1, u8"topmenu_plugin.rco 2026-12-13 14-05-09.rco", "2026-12-13 14:05:09"},
        {u8"ColdBoot.vag", 1, u8"ColdBoot.vag 2026-12-13 14-05-09.vag", "2026-12-13 14:05:09"},
        {u8"opening_plugin.rco", 2, u8"opening_plugin.rco 2026-12-13 14-05-09 (2).rco", "2026-12-13 14:05:09 (2)"},
        {u8"Töne.vag", 13, u8"Töne.vag 2026-12-13 14-05-09 (13).vag", "2026-12-13 14:05:09 (13)"},
        {u8"README", 1, u8"README 2026-12-13 14-05-09", "2026-12-13 14:05:09"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path name = BackupName(std::filesystem::path(c.file), Time, c.number);
        EXPECT_EQ(name, std::filesystem::path(c.name)) << fileio::DisplayPath(name);
        // Read back from the name alone: the time and the number.
        const auto entry = ParseBackupName(name, std::filesystem::path(c.file));
        ASSERT_TRUE(entry) << fileio::DisplayPath(name);
        EXPECT_EQ(entry->time, Time);
        EXPECT_EQ(entry->number, c.number);
        EXPECT_EQ(entry->LastKeptText(), c.shown);
    }
    EXPECT_EQ(BackupName("/some/folder/topmenu_plugin.rco", Time), "topmenu_plugin.rco 2026-12-13 14-05-09.rco");
    EXPECT_EQ(LocalTime(At(Time)), Time);
}

// What is no backup of topmenu_plugin.rco is never listed, nor restored.
TEST(BackupNames, OthersAreNotTakenForBackups) {
    const char* const others[] = {
        "opening_plugin.rco 2026-12-13 14-05-09.rco",        // another file's
        "topmenu_plugin.rco 2026-12-13 14-05-09.vag",        // another extension
        "topmenu_plugin.rco 2026-12-13 14-05-09",            // none
        "topmenu_plugin.rco 2026-12-13 14-05-09 (1).rco",    // the first has no number
        "topmenu_plugin.rco 2026-12-13 14-05-09 (02).rco",
        "topmenu_plugin.rco 2026-12-13 14-05-09 ().rco",
        "topmenu_plugin.rco 2026-13-13 14-05-09.rco",        // month 13
        "topmenu_plugin.rco 2026-12-13 14:05:09.rco",
        "topmenu_plugin.rco 2026-12-13 14-05-0x.rco",
        "topmenu_plugin.rco2026-12-13 14-05-09.rco",
        "topmenu_plugin.rco.0123456789abcdef.partial",       // a copy being written
        "topmenu_plugin.rco",
    };
    for (const char* name : others) EXPECT_FALSE(ParseBackupName(name, "topmenu_plugin.rco")) << name;
}

struct KeepTest : ::testing::Test {
    TempDir dir;
    std::filesystem::path folder = dir / "data" / "Quirnel" / "Backups";  // made with its parents
    std::filesystem::path original = dir / "topmenu_plugin.rco";
    void TearDown() override { EXPECT_EQ(fileio::OpenFileCount(), 0); }
};

// One copy per origin and content: the same bytes from the same file again
// add a time to the copy's record; other bytes, or the same bytes from
// another path, make a copy of their own (" (2)" when the second is taken).
TEST_F(KeepTest, EachContentIsKeptOncePerOrigin) {
    const Bytes a = Pattern(3000, 1), b = Pattern(3000, 2), c = Pattern(10, 3);
    const KeptCopy first = Keep(folder, original, a, At(Time));
    EXPECT_TRUE(first.madeNow);
    EXPECT_EQ(first.path, folder / "topmenu_plugin.rco 2026-12-13 14-05-09.rco");
    EXPECT_EQ(ReadAll(first.path), a);

    struct Step {
        const Bytes& bytes;
        BackupTime time;
        const char* name;
        bool madeNow;
        std::filesystem::path from = {};  // the original's, when empty
    };
    const BackupTime later{2026, 12, 13, 14, 6, 0}, latest{2026, 12, 13, 14, 7, 0};
    const Step steps[] = {
        {a, Time, "topmenu_plugin.rco 2026-12-13 14-05-09.rco", false},       // the same bytes again
        {a, later, "topmenu_plugin.rco 2026-12-13 14-05-09.rco", false},      // later: still the one copy
        {b, Time, "topmenu_plugin.rco 2026-12-13 14-05-09 (2).rco", true},    // other bytes, same second
        {c, Time, "topmenu_plugin.rco 2026-12-13 14-05-09 (3).rco", true},
        {b, later, "topmenu_plugin.rco 2026-12-13 14-05-09 (2).rco", false},
        {Bytes{}, later, "topmenu_plugin.rco 2026-12-13 14-06-00.rco", true}, // an empty file is a content too
        {a, latest, "topmenu_plugin.rco 2026-12-13 14-07-00.rco", true, dir / "other" / "topmenu_plugin.rco"},
        // Another spelling of the original's path is the same origin.
        {c, latest, "topmenu_plugin.rco 2026-12-13 14-05-09 (3).rco", false, dir / "other" / ".." / "topmenu_plugin.rco"},
    };
    for (const Step& step : steps) {
        const KeptCopy kept = Keep(folder, step.from.empty() ? original : step.from, step.bytes, At(step.time));
        EXPECT_EQ(kept.path.filename(), step.name);
        EXPECT_EQ(kept.madeNow, step.madeNow) << step.name;
        EXPECT_EQ(ReadAll(kept.path), step.bytes) << step.name;
    }
    // Each copy with its record, and nothing part-written.
    EXPECT_EQ(CopyNames(folder).size(), 5u);
    EXPECT_EQ(BackupNames(folder).size(), 10u);

    // The most recently kept first; another file's copies apart.
    Keep(folder, dir / "opening_plugin.rco", a, At(later));
    WriteAll(folder / "notes.txt", {});
    const std::vector<BackupEntry> listed = ListBackups(folder, "topmenu_plugin.rco");
    std::vector<std::string> names;
    for (const BackupEntry& entry : listed) names.push_back(entry.path.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"topmenu_plugin.rco 2026-12-13 14-07-00.rco",
                                               "topmenu_plugin.rco 2026-12-13 14-05-09 (3).rco",
                                               "topmenu_plugin.rco 2026-12-13 14-06-00.rco",
                                               "topmenu_plugin.rco 2026-12-13 14-05-09 (2).rco",
                                               "topmenu_plugin.rco 2026-12-13 14-05-09.rco"}));
    // What the records say: where from, how much, the hash, first and last kept.
    const BackupEntry& repeated = listed[1];
    EXPECT_EQ(repeated.size, 10u);
    EXPECT_EQ(repeated.number, 3);
    ASSERT_TRUE(repeated.record);
    EXPECT_EQ(repeated.record->origin, OriginPath(original));
    EXPECT_TRUE(repeated.record->origin.is_absolute());
    EXPECT_EQ(repeated.record->size, 10u);
    EXPECT_EQ(repeated.record->firstKept, At(Time));
    EXPECT_EQ(repeated.record->lastKept, At(latest));
    EXPECT_EQ(repeated.LastKept(), At(latest));
    EXPECT_EQ(listed[0].record->origin, OriginPath(dir / "other" / "topmenu_plugin.rco"));
    // Computed apart from the program, for Pattern(3000, 1).
    EXPECT_EQ(listed[4].record->sha256, "f0e08a08e542470c61ae2b92696a77bc6cfaba23eb1b16a7333a27f54d7fcb5f");
    EXPECT_TRUE(ListBackups(dir / "none", "topmenu_plugin.rco").empty());
}

// A copy made before records were kept has none: listed, of unknown origin,
// by the time in its name, and never taken for a copy of the file's bytes.
TEST_F(KeepTest, CopiesWithoutARecordAreListedAsOfUnknownOrigin) {
    std::filesystem::create_directories(folder);
    const Bytes bytes = Pattern(100, 7);
    WriteAll(folder / BackupName("topmenu_plugin.rco", Time), bytes);
    // A damaged record is no record: passed over, and said so.
    WriteAll(folder / BackupName("topmenu_plugin.rco", Time, 2), bytes);
    WriteAll(RecordPath(folder / BackupName("topmenu_plugin.rco", Time, 2)), {'x', '\n'});
    const std::vector<BackupEntry> listed = ListBackups(folder, "topmenu_plugin.rco");
    ASSERT_EQ(listed.size(), 2u);
    for (const BackupEntry& entry : listed) {
        EXPECT_FALSE(entry.record);
        EXPECT_EQ(entry.LastKept(), At(Time));
    }
    EXPECT_EQ(listed[0].recordProblem, "its record is damaged");
    const KeptCopy kept = Keep(folder, original, bytes, At(Time));
    EXPECT_TRUE(kept.madeNow);
    EXPECT_EQ(kept.path.filename(), "topmenu_plugin.rco 2026-12-13 14-05-09 (3).rco");
    ASSERT_EQ(kept.notes.size(), 1u);
    EXPECT_EQ(kept.notes[0], "The backup \"" + fileio::DisplayPath(listed[0].path) +
                                 "\" is passed over: its record is damaged.");
}

// The restore list that the window and quirnel-cli both go by: a chosen
// file's own copies first, even when a copy from elsewhere was kept later,
// the first of them preselected; then VAG copies, back to the files they came
// from; then copies of a chosen name from another folder or of unknown origin.
// Each copy is shown as "what to where it goes back".
TEST_F(KeepTest, TheRestoreListPutsTheChosenFilesOwnCopiesFirst) {
    const auto hoursBefore = [](int hours) { return At(Time) - std::chrono::hours(hours); };
    const std::filesystem::path menu = dir / "topmenu_plugin.rco", opening = dir / "opening_plugin.rco",
                                otherMenu = dir / "other" / "topmenu_plugin.rco",
                                coldBoot = dir / "other" / "ColdBoot.vag", thirdMenu = dir / "third" / "topmenu_plugin.rco",
                                thirdVag = dir / "third" / "ColdBoot.vag";
    std::map<std::filesystem::path, std::string> copies;
    copies[Keep(folder, menu, Pattern(10, 1), hoursBefore(3)).path] = "menu";
    copies[Keep(folder, opening, Pattern(10, 2), hoursBefore(4)).path] = "opening";
    copies[Keep(folder, otherMenu, Pattern(10, 3), hoursBefore(1)).path] = "other menu";
    copies[Keep(folder, coldBoot, Pattern(10, 4), hoursBefore(0)).path] = "vag";
    Keep(folder, dir / "other" / "unlisted.rco", Pattern(10, 5), hoursBefore(0));  // a name never chosen
    const std::filesystem::path unknown = folder / BackupName("topmenu_plugin.rco", {2026, 12, 13, 12, 5, 9});
    WriteAll(unknown, Pattern(10, 6));  // two hours before Time, without a record
    copies[unknown] = "unknown";
    const std::pair<std::filesystem::path, const char*> files[] = {
        {menu, "menu"}, {opening, "opening"}, {coldBoot, "coldboot"}, {thirdMenu, "third"}, {thirdVag, "third vag"}};
    const auto fileName = [&](const std::filesystem::path& target) -> std::string {
        for (const auto& [file, name] : files)
            if (OriginPath(target) == OriginPath(file)) return name;
        return target.string();
    };

    struct Case {
        std::vector<std::filesystem::path> chosen;  // one file: the command line's form
        std::vector<std::string> listed;
        std::optional<std::size_t> preselected;
    };
    const Case cases[] = {
        {{menu, opening},
         {"menu to menu", "opening to opening", "vag to coldboot", "other menu to menu", "unknown to menu"},
         0},
        {{{}, opening}, {"opening to opening", "vag to coldboot"}, 0},
        {{thirdMenu, {}}, {"vag to coldboot", "other menu to third", "menu to third", "unknown to third"}, std::nullopt},
        {{menu}, {"menu to menu", "other menu to menu", "unknown to menu"}, 0},
        // A VAG copy from elsewhere goes over the file named on the command line.
        {{thirdVag}, {"vag to third vag"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const RestoreList list =
            c.chosen.size() == 1 ? ListRestoreCandidates(c.chosen[0], folder) : ListRestoreCandidates(c.chosen, folder);
        std::vector<std::string> listed;
        for (const RestoreCandidate& copy : list.copies) {
            listed.push_back(copies[copy.entry.path] + " to " + fileName(copy.target));
            if (copy.chosen) {
                EXPECT_EQ(copy.target, c.chosen.at(*copy.chosen));
            }
            EXPECT_EQ(copy.source == CopySource::OwnFile, !copy.chosen) << listed.back();
        }
        EXPECT_EQ(listed, c.listed) << c.chosen[0];
        EXPECT_EQ(list.preselected, c.preselected) << c.chosen[0];
        if (list.preselected) {
            EXPECT_EQ(list.copies[*list.preselected].source, CopySource::ChosenFile);
        }
    }
}

// A record is written whole before its copy gets its name; a time added
// later that a stop cut short is passed over, and the next time still counts.
TEST_F(KeepTest, ARecordCutShortKeepsItsCopyAndItsTimes) {
    const Bytes bytes = Pattern(100, 8);
    const KeptCopy kept = Keep(folder, original, bytes, At(Time));
    const auto record = RecordPath(kept.path);
    Bytes text = ReadAll(record);
    // A time past what the clock holds is damage; then a stop part way through an added time.
    const std::string cut = "kept 99999999999999999999\nkept 0000017";
    text.insert(text.end(), cut.begin(), cut.end());
    WriteAll(record, text);
    EXPECT_EQ(ListBackups(folder, "topmenu_plugin.rco").at(0).record->lastKept, At(Time));
    const BackupTime later{2026, 12, 13, 15, 0, 0};
    EXPECT_FALSE(Keep(folder, original, bytes, At(later)).madeNow);
    const BackupEntry entry = ListBackups(folder, "topmenu_plugin.rco").at(0);
    ASSERT_TRUE(entry.record);
    EXPECT_EQ(entry.record->firstKept, At(Time));
    EXPECT_EQ(entry.record->lastKept, At(later));
}

// What an earlier stop left is removed when the folder is next written:
// files a day old that no program holds.
TEST_F(KeepTest, LeftoversADayOldAreRemoved) {
    std::filesystem::create_directories(folder);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
    const auto oldPartial = folder / "topmenu_plugin.rco.0123456789abcdef.partial";
    const auto newPartial = folder / "topmenu_plugin.rco.fedcba9876543210.partial";
    const auto heldPartial = folder / "opening_plugin.rco.00000000aaaaaaaa.partial";
    const auto orphanRecord = RecordPath(folder / BackupName("topmenu_plugin.rco", Time));
    for (const auto& file : {oldPartial, newPartial, heldPartial, orphanRecord}) WriteAll(file, {1, 2, 3});
    for (const auto& file : {oldPartial, heldPartial, orphanRecord}) std::filesystem::last_write_time(file, old);
    fileio::File held = fileio::File::Open(heldPartial, fileio::OpenMode::Read);
    Keep(folder, original, Pattern(10, 9), At(Time));
    held.Close();
    EXPECT_FALSE(std::filesystem::exists(oldPartial));
    EXPECT_TRUE(std::filesystem::exists(newPartial));
    EXPECT_TRUE(std::filesystem::exists(heldPartial));
    // The orphan record is gone: its name was free for the new copy's record.
    const std::vector<BackupEntry> listed = ListBackups(folder, "topmenu_plugin.rco");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path.filename(), BackupName("topmenu_plugin.rco", Time));
    EXPECT_TRUE(listed[0].record);
}

TEST(Sha256, KnownDigests) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: the length needs a block of its own
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.text.data());
        EXPECT_EQ(HexText(Sha256(std::span(bytes, c.text.size()))), c.digest) << c.text.size();
    }
}

// Where no copy can be made, the error says why, and nothing part-written
// is left under a backup's name.
TEST_F(KeepTest, ACopyThatCannotBeMadeSaysWhy) {
    WriteAll(dir / "data", {});  // a file where the folder's parent would be
    try {
        Keep(folder, original, Pattern(10, 4));
        ADD_FAILURE() << "kept";
    } catch (const BackupError& error) {
        const std::string text = error.what();
        EXPECT_TRUE(text.starts_with("Nothing was written: the backup of \"" + fileio::DisplayPath(original) +
                                     "\" could not be made: cannot create the folder "))
            << text;
    }
    std::filesystem::remove(dir / "data");

    // The copy's write falls short (a full disk): no copy, none part-written.
    std::size_t copyWrite = 0;  // which operation it is, counted from 1
    {
        FaultPlan clean;
        Keep(dir / "Clean", original, Pattern(100, 5));
        for (std::size_t i = 0; i < clean.steps().size() && !copyWrite; ++i)
            if (clean.steps()[i].operation == fileio::Operation::Write && clean.steps()[i].path.parent_path() == dir / "Clean")
                copyWrite = i + 1;
        ASSERT_NE(copyWrite, 0u);
    }
    {
        FaultPlan plan(copyWrite, fileio::Fault::Short);
        try {
            Keep(dir / "Backups", original, Pattern(100, 5));
            ADD_FAILURE() << "kept";
        } catch (const BackupError& error) {
            EXPECT_EQ(error.kind(), fileio::ErrorKind::Write);
            EXPECT_EQ(std::string(error.what()), "Nothing was written: the backup of \"" +
                                                     fileio::DisplayPath(original) +
                                                     "\" could not be made: its copy cannot be written to the folder \"" +
                                                     fileio::DisplayPath(dir / "Backups") + "\": simulated failure");
        }
        ASSERT_EQ(plan.steps().size(), copyWrite);
    }
    EXPECT_TRUE(BackupNames(dir / "Backups").empty());
    EXPECT_THROW(Keep("", original, Pattern(1, 6)), std::invalid_argument);
}

// A file too large for a backup is refused before it is read.
TEST_F(KeepTest, AFileTooLargeIsNotRead) {
    WriteAll(original, {});
    std::filesystem::resize_file(original, LargestFile + 1);
    fileio::File file = fileio::File::Open(original, fileio::OpenMode::Read);
    FaultPlan plan;
    try {
        ReadForBackup(file);
        ADD_FAILURE() << "read";
    } catch (const BackupError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Nothing was written: the backup of \"" + fileio::DisplayPath(original) +
                      "\" could not be made: it has 67108865 bytes, and backups are made of files of up to "
                      "67108864 bytes");
    }
    EXPECT_TRUE(plan.steps().empty());
}

// Every action: when its backup cannot be made, it writes nothing at all.
TEST(BackupsOfActions, NoCopyMeansNoWrite) {
    using namespace startsound;
    const auto& english = menutext::ProfileFor(menutext::Language::English);
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir, const std::filesystem::path& backups)> run;
    };
    const Case cases[] = {
        {"patch",
         [&](const auto& dir, const auto& backups) {
             menutext::PatchMenuFile(dir / "topmenu_plugin.rco", english, EditedTexts(), LimitsOf(english),
                                     AsLoaded(dir / "topmenu_plugin.rco", english), backups);
         }},
        {"extract",
         [](const auto& dir, const auto& backups) {
             ExtractStartupSound(dir / "opening_plugin.rco", [](const std::string&) {}, backups);
         }},
        {"insert",
         [](const auto& dir, const auto& backups) {
             InsertStartupSound(dir / "opening_plugin.rco", dir / "new.vag", [](const std::string&) {}, nullptr,
                                backups);
         }},
        {"insert_image",
         [](const auto& dir, const auto& backups) {
             InsertSoundImage(dir / "opening_plugin.rco", VagSound(SoundLength, 9), [](const std::string&) {}, nullptr,
                              backups);
         }},
        {"restore",
         [](const auto& dir, const auto& backups) {
             RestoreFromBackup(dir / "topmenu_plugin.rco", dir / "kept" / BackupName("topmenu_plugin.rco", Time),
                               backups);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(english).bytes);
        WriteAll(dir / "opening_plugin.rco", OpeningFile(7));
        WriteAll(dir / "ColdBoot.vag", Pattern(20, 8));
        WriteAll(dir / "new.vag", VagSound(1000, 10));
        std::filesystem::create_directory(dir / "kept");
        WriteAll(dir / "kept" / BackupName("topmenu_plugin.rco", Time), Pattern(30, 11));
        WriteAll(dir / "Backups", {});  // a file: no folder can be made there
        const Folder before = Snapshot(dir.path());
        try {
            c.run(dir.path(), dir / "Backups" / "Quirnel");
            ADD_FAILURE() << "done";
        } catch (const BackupError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("Nothing was written: the backup of \"" +
                                                              fileio::DisplayPath(dir.path())))
                << error.what();
        }
        EXPECT_EQ(Snapshot(dir.path()), before);
        EXPECT_EQ(fileio::OpenFileCount(), 0);
    }
}

struct Restore : ::testing::Test {
    TempDir dir;
    std::filesystem::path backups = dir / "Backups";
    void TearDown() override { EXPECT_EQ(fileio::OpenFileCount(), 0); }
};

// A patch, then a restore of the copy it kept: the file is as before the
// patch, and the patched file is kept in its turn.
TEST_F(Restore, RoundTrip) {
    const auto& german = menutext::ProfileFor(menutext::Language::German);
    const MenuFixture fixture = FullMenuFile(german);
    const auto menu = dir / "topmenu_plugin.rco";
    WriteAll(menu, fixture.bytes);
    menutext::PatchMenuFile(menu, german, EditedTexts(), LimitsOf(german), AsLoaded(menu, german), backups);
    const Bytes patched = ReadAll(menu);
    const auto kept = ListBackups(backups, "topmenu_plugin.rco");
    ASSERT_EQ(kept.size(), 1u);

    const Restored restored = RestoreFromBackup(menu, kept[0].path, backups);
    EXPECT_TRUE(restored.changed);
    EXPECT_EQ(ReadAll(menu), fixture.bytes);
    ASSERT_TRUE(restored.keptAs);
    EXPECT_EQ(ReadAll(*restored.keptAs), patched);
    EXPECT_EQ(ListBackups(backups, "topmenu_plugin.rco").size(), 2u);

    // Again: the file holds those bytes already; nothing is written or kept.
    FaultPlan plan;
    const Restored again = RestoreFromBackup(menu, kept[0].path, backups);
    EXPECT_FALSE(again.changed);
    EXPECT_FALSE(again.keptAs);
    for (const auto& step : plan.steps()) EXPECT_NE(step.operation, fileio::Operation::Write);
    EXPECT_EQ(ListBackups(backups, "topmenu_plugin.rco").size(), 2u);
}

// A copy longer or shorter than the file: the file ends where the copy does.
TEST_F(Restore, TheFileTakesTheCopysSize) {
    const auto file = dir / "ColdBoot.vag";
    for (std::size_t size : {std::size_t{10}, std::size_t{5000}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        WriteAll(file, Pattern(1000, 12));
        std::filesystem::create_directories(backups);
        const auto copy = backups / BackupName("ColdBoot.vag", {2020, 1, 1, 0, 0, static_cast<int>(size % 60)});
        WriteAll(copy, Pattern(size, 13));
        EXPECT_TRUE(RestoreFromBackup(file, copy, backups).changed);
        EXPECT_EQ(ReadAll(file), Pattern(size, 13));
    }
}

// Nothing changes when the restore cannot go on.
TEST_F(Restore, RefusalsChangeNothing) {
    const auto menu = dir / "topmenu_plugin.rco";
    const Bytes original = Pattern(200, 14);
    WriteAll(menu, original);
    std::filesystem::create_directories(backups);
    const auto copy = backups / BackupName("topmenu_plugin.rco", Time);
    WriteAll(copy, Pattern(100, 15));
    const auto otherCopy = backups / BackupName("opening_plugin.rco", Time);
    WriteAll(otherCopy, Pattern(100, 16));

    // Another file's copy.
    try {
        RestoreFromBackup(menu, otherCopy, backups);
        ADD_FAILURE() << "restored";
    } catch (const RestoreRefused& error) {
        EXPECT_EQ(std::string(error.what()), "Nothing was restored: \"" + fileio::DisplayPath(otherCopy) +
                                                 "\" is no backup of a file named \"topmenu_plugin.rco\".");
    }
    // The file held: refused as any action is.
    {
        fileio::File holder = fileio::File::Open(menu, fileio::OpenMode::Read);
        EXPECT_EQ(Caught([&] { RestoreFromBackup(menu, copy, backups); }).refusal(), fileio::Refusal::InUseHere);
    }
    // The copy missing.
    EXPECT_THROW(RestoreFromBackup(menu, backups / BackupName("topmenu_plugin.rco", {2020, 1, 1, 0, 0, 0}), backups),
                 fileio::FileError);
    EXPECT_EQ(ReadAll(menu), original);
    EXPECT_EQ(BackupNames(backups).size(), 2u);
}

// A restore reads the file back after its flush: a byte that differs then
// (a write the disk took wrongly) is an error that names the copy of what the
// file held before.
TEST_F(Restore, WhatIsReadBackMustBeTheCopy) {
    const auto menu = dir / "topmenu_plugin.rco";
    const Bytes current = Pattern(300, 40), copyBytes = Pattern(200, 41);
    WriteAll(menu, current);
    const auto copy = Keep(backups, menu, copyBytes, std::chrono::system_clock::now() - std::chrono::hours(1)).path;
    fileio::SetFaultHook([&](const fileio::OperationInfo& info) {
        return info.operation == fileio::Operation::Write && info.path == menu ? fileio::Fault::Corrupt
                                                                              : fileio::Fault::None;
    });
    try {
        RestoreFromBackup(menu, copy, backups);
        ADD_FAILURE() << "restored";
    } catch (const PartlyRestoredError& error) {
        const auto kept = ListBackups(backups, "topmenu_plugin.rco").at(0);
        EXPECT_EQ(ReadAll(kept.path), current);
        EXPECT_EQ(std::string(error.what()),
                  "\"" + fileio::DisplayPath(menu) + "\" may be partly restored: read back, it differs from the copy \"" +
                      fileio::DisplayPath(copy) + "\" at byte 0. What it held before the restore is kept as \"" +
                      fileio::DisplayPath(kept.path) + "\".");
    }
    fileio::SetFaultHook(nullptr);
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// Each failure from the first write on: the file may hold part of the copy,
// the error says so, and what it held before is kept, whole.
TEST_F(Restore, AFailureOnceWritingHasBegunIsAPartlyRestoredFile) {
    const auto menu = dir / "topmenu_plugin.rco";
    const Bytes current = Pattern(300, 42), copyBytes = Pattern(200, 43);
    WriteAll(menu, current);
    const auto copy = Keep(backups, menu, copyBytes, std::chrono::system_clock::now() - std::chrono::hours(1)).path;
    RestoreFromBackup(menu, copy, backups);  // from now on the file's bytes are kept already
    std::vector<FaultPlan::Step> clean;
    {
        WriteAll(menu, current);
        FaultPlan plan;
        RestoreFromBackup(menu, copy, backups);
        clean = plan.steps();
    }
    std::size_t firstWrite = 0;
    for (std::size_t i = 0; i < clean.size() && !firstWrite; ++i)
        if (clean[i].path == menu && clean[i].operation == fileio::Operation::Write) firstWrite = i + 1;
    ASSERT_GT(firstWrite, 0u);
    for (std::size_t at = firstWrite; at <= clean.size(); ++at) {
        if (clean[at - 1].path != menu) continue;
        SCOPED_TRACE("operation " + std::to_string(at));
        WriteAll(menu, current);
        FaultPlan plan(at);
        try {
            RestoreFromBackup(menu, copy, backups);
            ADD_FAILURE() << "restored";
        } catch (const PartlyRestoredError& error) {
            const std::string text = error.what();
            EXPECT_TRUE(text.starts_with("\"" + fileio::DisplayPath(menu) + "\" may be partly restored: ")) << text;
            const std::string keptAs = " What it held before the restore is kept as \"";
            ASSERT_NE(text.find(keptAs), std::string::npos) << text;
            const std::string kept = text.substr(text.find(keptAs) + keptAs.size());
            EXPECT_EQ(ReadAll(kept.substr(0, kept.size() - 2)), current);
        }
    }
}

// A copy whose bytes are not those its record says is not written back.
TEST_F(Restore, ACopyChangedSinceItWasKeptIsRefused) {
    const auto menu = dir / "topmenu_plugin.rco";
    WriteAll(menu, Pattern(300, 44));
    const auto copy = Keep(backups, menu, Pattern(200, 45)).path;
    std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    Bytes changed = Pattern(200, 45);
    changed[5] ^= 1;
    WriteAll(copy, changed);
    EXPECT_THROW(RestoreFromBackup(menu, copy, backups), RestoreRefused);
    EXPECT_EQ(ReadAll(menu), Pattern(300, 44));
}

// A file in the backups folder, by whatever path, is never the file an
// action changes; the refusal names its original when the record does.
TEST(BackupsOfActions, ACopyIsNeverTheFileToChange) {
    using namespace startsound;
    const auto& english = menutext::ProfileFor(menutext::Language::English);
    TempDir dir;
    const auto backups = dir / "Backups";
    WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(english).bytes);
    WriteAll(dir / "opening_plugin.rco", OpeningFile(50));
    WriteAll(dir / "new.vag", VagSound(1000, 51));
    const auto menuCopy = Keep(backups, dir / "topmenu_plugin.rco", FullMenuFile(english).bytes).path;
    const auto openingCopy = Keep(backups, dir / "opening_plugin.rco", OpeningFile(50)).path;
    const auto vagCopy = Keep(backups, dir / "new.vag", VagSound(1000, 51)).path;
    std::filesystem::create_directory(dir / "sub");
    // The folder by another spelling: through a subfolder and "..".
    const auto spelled = dir / "sub" / ".." / "Backups";
    const auto quiet = [](const std::string&) {};
    struct Case {
        const char* name;
        std::function<void()> run;
        std::filesystem::path copy;
    };
    const Case cases[] = {
        {"patch",
         [&] {
             menutext::PatchMenuFile(spelled / menuCopy.filename(), english, EditedTexts(), LimitsOf(english),
                                     AsLoaded(menuCopy, english), backups);
         },
         menuCopy},
        {"extract", [&] { ExtractStartupSound(spelled / openingCopy.filename(), quiet, backups); }, openingCopy},
        {"insert into", [&] { InsertStartupSound(openingCopy, dir / "new.vag", quiet, nullptr, backups); }, openingCopy},
        {"pad", [&] { InsertStartupSound(dir / "opening_plugin.rco", vagCopy, quiet, nullptr, backups); }, vagCopy},
        {"insert an image",
         [&] { InsertSoundImage(openingCopy, VagSound(SoundLength, 52), quiet, nullptr, backups); }, openingCopy},
        {"restore", [&] { RestoreFromBackup(menuCopy, menuCopy, backups); }, menuCopy},
    };
    const Folder filesBefore = Snapshot(dir.path()), backupsBefore = Snapshot(backups);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        try {
            c.run();
            ADD_FAILURE() << "done";
        } catch (const std::runtime_error& error) {
            text = error.what();
        }
        EXPECT_NE(text.find("is a copy kept in the backups folder \"" + fileio::DisplayPath(backups) +
                            "\", which is never changed. Its original is \""),
                  std::string::npos)
            << text;
        EXPECT_TRUE(text.starts_with("Nothing was")) << text;
        EXPECT_EQ(Snapshot(dir.path()), filesBefore);
        EXPECT_EQ(Snapshot(backups), backupsBefore);
    }
    EXPECT_EQ(fileio::OpenFileCount(), 0);
    // A copy is read-only where the system allows it.
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(menuCopy).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
#endif
}

// What a copy holds, told by the actions' own checks.
TEST(BackupInfo, TellsWhatACopyHolds) {
    using namespace menutext;
    const Bytes german = FullMenuFile(ProfileFor(Language::German)).bytes;
    Bytes both = german;
    for (int n = 0; n < 20; ++n)
        Put(both, ProfileFor(Language::English).places[n].offset,
            Slice(FullMenuFile(ProfileFor(Language::English)).bytes, ProfileFor(Language::English).places[n].offset,
                  2 * (ProfileFor(Language::English).places[n].limit + 1)));
    struct Case {
        const char* fileName;
        Bytes bytes;
        std::string said;
    };
    const Case cases[] = {
        {"topmenu_plugin.rco", FullMenuFile(ProfileFor(Language::English)).bytes,
         "a menu file of the English edition"},
        {"topmenu_plugin.rco", german, "a menu file of the German edition"},
        {"TOPMENU_PLUGIN.RCO", german, "a menu file of the German edition"},
        {"topmenu_plugin.rco", both, "a menu file whose texts fill the places of both editions"},
        {"topmenu_plugin.rco", Pattern(MenuFileSize, 17),
         "a menu file of neither edition: no edition's texts fill their places"},
        {"opening_plugin.rco", OpeningFile(18), "an opening_plugin.rco as expected, with a VAG sound in both copies"},
        {"opening_plugin.rco", OpeningFile(18, 300000), "not an opening_plugin.rco as expected: it has 300000 bytes, not 254344"},
        {"ColdBoot.vag", VagSound(1000, 19), "a VAG sound"},
        {"new.VAG", Pattern(1000, 20), "not a VAG sound: it does not start with \"VAGp\""},
        {"ColdBoot.vag", {}, "not a VAG sound: it is empty"},
        {"notes.txt", Pattern(10, 21), ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto copy = dir / BackupName(c.fileName, Time);
        WriteAll(copy, c.bytes);
        EXPECT_EQ(backupinfo::DescribeBackup(copy, c.fileName), c.said) << c.fileName << ": " << c.said;
    }
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

}  // namespace
