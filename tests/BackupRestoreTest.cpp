// A restore of a kept copy over its file: what it changes, what it keeps,
// and what it refuses.
#include <gtest/gtest.h>

#include "BackupTestTime.h"
#include "backups/Backups.h"
#include "menutext/MenuFile.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace backups;
using namespace backuptest;

namespace {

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

}  // namespace
