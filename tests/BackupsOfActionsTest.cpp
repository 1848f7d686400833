// The backups around each action that changes a file: none made, nothing
// written; a kept copy never the file to change; and what a copy holds.
#include <gtest/gtest.h>

#include <functional>

#include "BackupTestTime.h"
#include "backupinfo/BackupInfo.h"
#include "backups/Backups.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace backups;
using namespace backuptest;

namespace {

// Every action: when its backup cannot be made, it writes nothing at all.
TEST(BackupsOfActions, NoCopyMeansNoWrite) {
    using namespace startsound;
    // The English profile builds the menu file written below, and the patch case is given that
    // same edition with its limits.
    const auto& english = menutext::ProfileFor(menutext::Language::English);
    // Each case pairs a name for SCOPED_TRACE with an action that takes the working folder and the
    // backups folder it must use.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir, const std::filesystem::path& backups)> run;
    };
    const Case cases[] = {
        {"patch",
         [&](const auto& dir, const auto& backups) {
             // All cases get the same backups path, so each one must stop at its backup step
             // before it writes anything.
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
             // The copy to restore lies in "kept", not in the backups folder, so the case can only
             // fail on the backup of topmenu_plugin.rco taken before it is overwritten.
             RestoreFromBackup(dir / "topmenu_plugin.rco", dir / "kept" / BackupName("topmenu_plugin.rco", Time),
                               backups);
         }},
    };
    // Each case gets a fresh TempDir, so what one case leaves behind cannot hide another case's
    // writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(english).bytes);
        WriteAll(dir / "opening_plugin.rco", OpeningFile(7));
        WriteAll(dir / "ColdBoot.vag", Pattern(20, 8));
        WriteAll(dir / "new.vag", VagSound(1000, 10));
        std::filesystem::create_directory(dir / "kept");
        WriteAll(dir / "kept" / BackupName("topmenu_plugin.rco", Time), Pattern(30, 11));
        // Backups is an empty plain file, so "Backups/Quirnel" cannot be made as a folder beneath
        // it, and every action meets a BackupError.
        WriteAll(dir / "Backups", {});  // a file: no folder can be made there
        // The snapshot covers every file in dir, including the file in "kept" and the Backups file
        // itself.
        const Folder before = Snapshot(dir.path());
        try {
            // Reaching ADD_FAILURE means the action finished without a backup.
            c.run(dir.path(), dir / "Backups" / "Quirnel");
            ADD_FAILURE() << "done";
        } catch (const BackupError& error) {
            // Only the prefix is checked, because each case names a different file; all of them
            // lie in dir, so each message starts with dir's display path.
            EXPECT_TRUE(std::string(error.what()).starts_with("Nothing was written: the backup of \"" +
                                                              fileio::DisplayPath(dir.path())))
                << error.what();
        }
        EXPECT_EQ(Snapshot(dir.path()), before);
        // Zero open files shows that whatever the failed action opened was closed on the way out
        // of the throw.
        EXPECT_EQ(fileio::OpenFileCount(), 0);
    }
}

// A file in the backups folder, by whatever path, is never the file an
// action changes; the refusal names its original when the record does.
TEST(BackupsOfActions, ACopyIsNeverTheFileToChange) {
    using namespace startsound;
    const auto& english = menutext::ProfileFor(menutext::Language::English);
    TempDir dir;
    // The backups folder sits inside dir, so the snapshot of dir also covers the copies.
    const auto backups = dir / "Backups";
    WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(english).bytes);
    WriteAll(dir / "opening_plugin.rco", OpeningFile(50));
    WriteAll(dir / "new.vag", VagSound(1000, 51));
    // Each Keep gets the same bytes as its file; the returned path is the copy in the backups
    // folder, and the actions below aim at it.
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
    // In "pad" the copy is the VAG handed in rather than the rco; in "restore" the copy is both
    // the target and the source.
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
    // Both snapshots are taken once, before the loop, so every case must leave dir and the backups
    // folder exactly as they were.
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
        // The refusal must begin the way every "Nothing was written" message does.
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
    // German is the base edition of the mixed file.
    const Bytes german = FullMenuFile(ProfileFor(Language::German)).bytes;
    Bytes both = german;
    // Over the German file, the first 20 English places are overwritten with English bytes at the
    // same offsets; a place with limit 10 gets 2 * (10 + 1) = 22 bytes, so both editions' texts
    // fill their places.
    for (int n = 0; n < 20; ++n)
        Put(both, ProfileFor(Language::English).places[n].offset,
            Slice(FullMenuFile(ProfileFor(Language::English)).bytes, ProfileFor(Language::English).places[n].offset,
                  2 * (ProfileFor(Language::English).places[n].limit + 1)));
    struct Case {
        const char* fileName;
        Bytes bytes;
        std::string said;
    };
    // The upper-case file names show that the menu and VAG checks match names without regard to
    // case; notes.txt is of no known kind and gets an empty description.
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
        // Each copy gets a real backup name, and the original's name is passed separately to
        // DescribeBackup.
        const auto copy = dir / BackupName(c.fileName, Time);
        WriteAll(copy, c.bytes);
        EXPECT_EQ(backupinfo::DescribeBackup(copy, c.fileName), c.said) << c.fileName << ": " << c.said;
    }
    // Zero open files after every description shows that DescribeBackup closed each copy it read.
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

}  // namespace
