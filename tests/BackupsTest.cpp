#include <gtest/gtest.h>

#include <map>

#include "BackupTestTime.h"
#include "backups/Backups.h"
#include "backups/RestoreList.h"
#include "backups/Sha256.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace backups;
using namespace backuptest;

namespace {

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

}  // namespace
