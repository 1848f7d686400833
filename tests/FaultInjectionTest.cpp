// Every action, run once per file operation with that one operation failing
// or falling short: the disk must show exactly the writes before the fault,
// nothing after it may happen, the reported lines are a prefix of a clean
// run's (so no success is reported after a failed flush or close), and no
// file stays open. When the backup fails, the user's files are as they were,
// the error says why, and no copy, whole or part-written, is left behind.
#include <gtest/gtest.h>

#include <regex>

#include "backups/Backups.h"
#include "backups/Sha256.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/FileActions.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// Runs the action under plan, which learns from outcome how far it has got.
Outcome RunAction(const Action& action, const std::filesystem::path& dir, FaultPlan& plan) {
    Outcome outcome;
    plan.progress = [&outcome] { return outcome.lines.size(); };
    try {
        action.run(dir, outcome);
    } catch (const fileio::FileError& error) {
        outcome.failed = true;
        outcome.error = error.what();
    } catch (const backups::RestoreRefused& error) {  // a copy whose record could not be read
        outcome.failed = true;
        outcome.error = error.what();
    }
    plan.progress = nullptr;
    return outcome;
}

// A file being written under a temporary name is removed when the action
// fails; that removal is no operation of the file layer's, so the files the
// disk shows are compared without such names.
Folder WithoutTemporaries(Folder folder) {
    std::erase_if(folder, [](const auto& file) { return file.first.ends_with(".partial"); });
    return folder;
}

class FaultInjection : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FaultInjection, EachSingleFaultEndsTheActionCleanly) {
    const Action& action = Actions()[GetParam()];
    std::vector<FaultPlan::Step> cleanSteps;
    Outcome clean;
    Folder cleanResult;
    {
        TempDir dir;
        action.setUp(dir.path());
        FaultPlan plan;
        clean = RunAction(action, dir.path(), plan);
        cleanSteps = plan.steps();
        cleanResult = Snapshot(dir.path());
    }
    ASSERT_FALSE(clean.failed) << clean.error;
    ASSERT_FALSE(cleanSteps.empty());
    const auto isSuccess = [&](const std::string& line) { return line.rfind(action.success, 0) == 0; };
    if (action.success) {
        EXPECT_EQ(std::count_if(clean.lines.begin(), clean.lines.end(), isSuccess), 1);
    }
    std::size_t firstUserWrite = cleanSteps.size() + 1;  // counted from 1
    for (std::size_t i = cleanSteps.size(); i > 0; --i) {
        const FaultPlan::Step& step = cleanSteps[i - 1];
        if ((step.operation == fileio::Operation::Write || step.operation == fileio::Operation::Truncate) &&
            step.path.parent_path() != step.path.parent_path().parent_path() / "Backups")
            firstUserWrite = i;
    }

    for (std::size_t at = 1; at <= cleanSteps.size(); ++at) {
        const fileio::Operation operation = cleanSteps[at - 1].operation;
        const bool transfers = operation == fileio::Operation::Read || operation == fileio::Operation::Write;
        for (fileio::Fault fault : {fileio::Fault::Fail, fileio::Fault::Short}) {
            if (fault == fileio::Fault::Short && !transfers) continue;
            SCOPED_TRACE(std::string(action.name) + ": operation " + std::to_string(at) + " of " +
                         std::to_string(cleanSteps.size()) + (fault == fileio::Fault::Short ? ", short" : ", failing"));
            TempDir dir;
            action.setUp(dir.path());
            const Folder before = Snapshot(dir.path());
            const std::vector<std::string> backupsBefore = BackupNames(BackupsOf(dir.path()));
            FaultPlan plan(at, fault);
            const Outcome outcome = RunAction(action, dir.path(), plan);

            EXPECT_EQ(fileio::OpenFileCount(), 0);
            // A record, or a copy found kept, that cannot be read is passed
            // over, with a note: the copy is not taken for the file's bytes,
            // and another is made. An index that cannot be read is read past:
            // the records tell the same.
            const std::filesystem::path& faulted = cleanSteps[at - 1].path;
            const bool passedOver =
                (faulted.parent_path().filename() == "Backups" &&
                 (faulted.filename().string().ends_with(".record") || backups::ParseBackupName(faulted.filename()))) ||
                faulted.parent_path().filename() == "index";
            if (!outcome.failed && passedOver &&
                (operation == fileio::Operation::Open || operation == fileio::Operation::Read ||
                 operation == fileio::Operation::Close)) {
                EXPECT_EQ(Snapshot(dir.path()), cleanResult);
                std::vector<std::string> lines = outcome.lines;
                std::erase_if(lines, [](const std::string& line) { return line.starts_with("The backup "); });
                EXPECT_EQ(lines, clean.lines);
                continue;
            }
            if (!outcome.failed) {
                // Only a read that returned a byte less than asked, but all
                // that was needed, may go unnoticed; the result is then whole.
                EXPECT_TRUE(fault == fileio::Fault::Short && operation == fileio::Operation::Read);
                EXPECT_EQ(outcome.lines, clean.lines);
                EXPECT_EQ(Snapshot(dir.path()), cleanResult);
                continue;
            }
            EXPECT_EQ(plan.steps().size(), at) << "operations after the fault";
            EXPECT_EQ(Snapshot(dir.path()), WithoutTemporaries(Replay(before, plan.steps(), at, fault, dir.path())));
            // Exactly what a clean run had reported when it came to this operation.
            const auto reported = clean.lines.begin() + static_cast<std::ptrdiff_t>(cleanSteps[at - 1].progress);
            EXPECT_EQ(outcome.lines, std::vector<std::string>(clean.lines.begin(), reported));
            if (action.success) {
                EXPECT_EQ(std::count_if(outcome.lines.begin(), outcome.lines.end(), isSuccess), 0);
            }

            // A fault in the backups folder, or on the folder above while
            // that is made (before the first write to a file of the user's).
            const std::filesystem::path& where = cleanSteps[at - 1].path;
            if (where.parent_path() == BackupsOf(dir.path()) || where == BackupsOf(dir.path()) ||
                (where == dir.path() && at < firstUserWrite)) {
                EXPECT_EQ(Snapshot(dir.path()), before);
                EXPECT_EQ(BackupNames(BackupsOf(dir.path())), backupsBefore);
                // (A restore's own read of the copy it restores is no backup.)
                const bool restoredCopy = action.name == std::string("restore") &&
                                          where.filename().string().find("2026-01-02 03-04-05") != std::string::npos;
                if (!restoredCopy) {
                    EXPECT_TRUE(outcome.error.starts_with("Nothing was written: the backup of \"" +
                                                          fileio::DisplayPath(dir.path())))
                        << outcome.error;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, FaultInjection, ::testing::Range<std::size_t>(0, Actions().size()),
                         [](const auto& info) { return std::string(Actions()[info.param].name); });

// A stop at any single file operation (a power cut, a kill), in a process
// of its own ended just before that operation: every file of the user's is
// then as it was, as the action leaves it, or kept whole in the backups
// folder; a new file such as ColdBoot.vag is whole or not there; and every
// copy has a record that says its bytes.
class StopAtEachOperation : public ::testing::TestWithParam<const char*> {};

TEST_P(StopAtEachOperation, LeavesEveryFileOldNewOrKept) {
    const Action& action = ActionNamed(GetParam());
    std::size_t operations = 0;
    Folder cleanResult;
    {
        TempDir dir;
        action.setUp(dir.path());
        FaultPlan plan;
        ASSERT_FALSE(RunAction(action, dir.path(), plan).failed);
        operations = plan.steps().size();
        cleanResult = Snapshot(dir.path());
    }
    for (std::size_t at = 1; at <= operations; ++at) {
        SCOPED_TRACE(std::string(action.name) + ": stopped before operation " + std::to_string(at) + " of " +
                     std::to_string(operations));
        TempDir dir;
        action.setUp(dir.path());
        const Folder before = Snapshot(dir.path());
        ASSERT_EQ(RunTestProgram("stop_at", {action.name, dir.path().string(), std::to_string(at)}), StoppedExitCode);

        std::vector<Bytes> kept;
        for (const backups::BackupEntry& entry : backups::ListAllBackups(BackupsOf(dir.path()))) {
            const Bytes bytes = ReadAll(entry.path);
            ASSERT_TRUE(entry.record) << entry.path << ": " << entry.recordProblem;
            EXPECT_EQ(entry.record->size, bytes.size());
            EXPECT_EQ(entry.record->sha256, backups::HexText(backups::Sha256(bytes))) << entry.path;
            kept.push_back(bytes);
        }
        const Folder after = Snapshot(dir.path());
        for (const auto& [name, bytes] : after) {
            if (name.ends_with(".partial")) continue;  // removed by the next run
            const auto old = before.find(name);
            const auto done = cleanResult.find(name);
            const bool isOld = old != before.end() && old->second == bytes;
            const bool isNew = done != cleanResult.end() && done->second == bytes;
            const bool oldIsKept = old != before.end() && std::find(kept.begin(), kept.end(), old->second) != kept.end();
            EXPECT_TRUE(isOld || isNew || oldIsKept) << name;
        }
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name)) << name << " is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, StopAtEachOperation,
                         ::testing::Values("patch", "patch_kept_before", "extract", "extract_new", "insert",
                                           "insert_image", "restore", "save_wav", "save_wav_new"));

// The clean runs themselves: what each action does to each file, in order.
class FileOperations : public ::testing::Test {
protected:
    struct Run {
        std::vector<FaultPlan::Step> steps;
        std::vector<std::string> backups;  // the copies the backups folder holds afterwards
        std::filesystem::path dir;
    };
    Run RunClean(const std::string& name) {
        const Action& action = ActionNamed(name);
        Run run{{}, {}, dir.path() / name};
        std::filesystem::create_directory(run.dir);
        action.setUp(run.dir);
        FaultPlan plan;
        RunAction(action, run.dir, plan);
        run.steps = plan.steps();
        run.backups = CopyNames(BackupsOf(run.dir));
        return run;
    }
    // The operations on one file, in order.
    static std::vector<fileio::Operation> On(const Run& run, const std::filesystem::path& file,
                                             std::vector<FaultPlan::Step>* steps = nullptr) {
        std::vector<fileio::Operation> operations;
        for (const auto& step : run.steps)
            if (step.path == file) {
                operations.push_back(step.operation);
                if (steps) steps->push_back(step);
            }
        return operations;
    }
    TempDir dir;
};

using fileio::Operation;

TEST_F(FileOperations, ALoadOpensOnceAndReadsEachStringOnce) {
    const Run load = RunClean("load");
    EXPECT_EQ(On(load, load.dir / "topmenu_plugin.rco").size(), 1u + 20 + 1);
    // a load that does not fit: its own twenty reads, then one per German place
    const Run other = RunClean("load_other_edition");
    std::vector<FaultPlan::Step> steps;
    const auto operations = On(other, other.dir / "topmenu_plugin.rco", &steps);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), Operation::Open), 1);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), Operation::Read), 40);
    for (std::size_t i = 21; i + 1 < steps.size(); ++i) EXPECT_LE(steps[i].size, 2u * (28 + 1));
}

// One open of the menu file: one read of all of it, the backup made, then one
// write per field, the flush and the close.
TEST_F(FileOperations, APatchHoldsTheFileOnceAndWritesEachFieldOnce) {
    const Run run = RunClean("patch");
    const auto file = run.dir / "topmenu_plugin.rco";
    std::vector<FaultPlan::Step> steps;
    std::vector<Operation> expected = {Operation::Open, Operation::Read};
    expected.insert(expected.end(), 20, Operation::Write);
    expected.insert(expected.end(), {Operation::Flush, Operation::Close});
    EXPECT_EQ(On(run, file, &steps), expected);
    EXPECT_EQ(steps[1].offset, 0u);
    EXPECT_EQ(steps[1].size, MenuFileSize);
    const auto& german = menutext::ProfileFor(menutext::Language::German);
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(steps[2 + n].offset, german.places[n].offset);
        EXPECT_EQ(steps[2 + n].size, 2u * german.places[n].limit);
    }
    // The copy is whole on the disk, under its name, before the first write.
    std::size_t firstWrite = 0, renamed = 0, folderFlushed = 0;
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
        const auto& step = run.steps[i];
        if (step.path == file && step.operation == Operation::Write && !firstWrite) firstWrite = i;
        if (step.operation == Operation::Rename) renamed = i;
        if (step.operation == Operation::Flush && step.path == BackupsOf(run.dir)) folderFlushed = i;
    }
    EXPECT_LT(renamed, folderFlushed);
    EXPECT_LT(folderFlushed, firstWrite);
    ASSERT_EQ(run.backups.size(), 1u);
    EXPECT_EQ(ReadAll(BackupsOf(run.dir) / run.backups[0]), Pattern(MenuFileSize, 20));

    // With a copy of those bytes from that file there, found by the index,
    // its record is read, the copy read once to be sure it still holds them,
    // and the record gains the time: no copy is made.
    const Run kept = RunClean("patch_kept_before");
    EXPECT_EQ(On(kept, kept.dir / "topmenu_plugin.rco"), expected);
    const auto copy = BackupsOf(kept.dir) / kept.backups[1];
    for (const auto& step : kept.steps) {
        EXPECT_NE(step.operation, Operation::Create);
        if (step.path.parent_path() == BackupsOf(kept.dir)) {
            EXPECT_TRUE(step.path.filename().string().ends_with(".record") || step.path == copy) << step.path;
        }
    }
    EXPECT_EQ(On(kept, copy), (std::vector<Operation>{Operation::Open, Operation::Read, Operation::Close}));
    const auto record = BackupsOf(kept.dir) / (kept.backups[1] + ".record");
    EXPECT_EQ(On(kept, record), (std::vector<Operation>{Operation::Open, Operation::Read, Operation::Close,
                                                        Operation::Open, Operation::Write, Operation::Flush,
                                                        Operation::Close}));
    EXPECT_EQ(kept.backups.size(), 2u);
}

// ColdBoot.vag is read and replaced under one hold, flushed, and its folder
// flushed, before the last line.
TEST_F(FileOperations, AnExtractionHoldsColdBootVagOnce) {
    const Run run = RunClean("extract");
    const auto vag = run.dir / "ColdBoot.vag";
    EXPECT_EQ(On(run, vag), (std::vector<Operation>{Operation::Open, Operation::Read, Operation::Write,
                                                    Operation::Truncate, Operation::Flush, Operation::Close}));
    EXPECT_EQ(On(run, run.dir), std::vector<Operation>{Operation::Flush});
    EXPECT_EQ(run.backups.size(), 1u);

    // A new one is written under a temporary name, flushed, renamed into
    // place, and the folder flushed: it never shows part-written.
    const Run fresh = RunClean("extract_new");
    std::vector<FaultPlan::Step> steps;
    EXPECT_EQ(On(fresh, fresh.dir / "ColdBoot.vag.partial", &steps),
              (std::vector<Operation>{Operation::Create, Operation::Truncate, Operation::Write, Operation::Flush,
                                      Operation::Close, Operation::Rename}));
    EXPECT_EQ(steps.back().newPath, fresh.dir / "ColdBoot.vag");
    EXPECT_TRUE(On(fresh, fresh.dir / "ColdBoot.vag").empty());
    const auto renamed = std::find_if(fresh.steps.begin(), fresh.steps.end(),
                                      [](const FaultPlan::Step& step) { return step.operation == Operation::Rename; });
    EXPECT_TRUE(std::any_of(renamed, fresh.steps.end(), [&](const FaultPlan::Step& step) {
        return step.operation == Operation::Flush && (step.path == fresh.dir || step.path == fresh.dir / "");
    }));
    EXPECT_TRUE(fresh.backups.empty());
}

TEST_F(FileOperations, AnInsertionReadsTheOpeningFileOnceAndFlushesBoth) {
    const Run run = RunClean("insert");
    std::vector<FaultPlan::Step> vag, opening;
    EXPECT_EQ(On(run, run.dir / "new.vag", &vag),
              (std::vector<Operation>{Operation::Open, Operation::Read, Operation::Write, Operation::Flush,
                                      Operation::Close}));
    EXPECT_EQ(vag[1].size, startsound::SoundLength - 1000);
    EXPECT_EQ(vag[2].size, 1000u);
    std::vector<Operation> expected = {Operation::Open, Operation::Read, Operation::Write, Operation::Write};
    expected.insert(expected.end(), 8, Operation::Write);  // the name blocks
    expected.insert(expected.end(), {Operation::Flush, Operation::Close});
    EXPECT_EQ(On(run, run.dir / "opening_plugin.rco", &opening), expected);
    EXPECT_EQ(opening[1].size, startsound::OpeningFileSize);
    EXPECT_EQ(opening[2].offset, startsound::SoundStart);
    EXPECT_EQ(opening[3].offset, startsound::SecondSoundStart);
    EXPECT_EQ(run.backups.size(), 2u);  // the VAG file and the opening file

    // A VAG file that needs no padding is neither written nor kept.
    const Run full = RunClean("insert_confirmed");
    EXPECT_EQ(On(full, full.dir / "new.vag"), (std::vector<Operation>{Operation::Open, Operation::Read, Operation::Close}));
    EXPECT_EQ(full.backups.size(), 1u);

    const Run image = RunClean("insert_image");
    EXPECT_EQ(On(image, image.dir / "opening_plugin.rco"), expected);
}

// A patch that fails once it has begun to write says so (the file may hold
// part of it); one that fails before, at its open, its read or its backup,
// does not, and has left the file as it was.
TEST_F(FileOperations, APatchSaysWhetherItFailedOnceItHadBegunToWrite) {
    const Run run = RunClean("patch");
    const auto file = run.dir / "topmenu_plugin.rco";
    std::size_t firstWrite = 0;  // counted from 1
    for (std::size_t i = run.steps.size(); i > 0; --i)
        if (run.steps[i - 1].path == file && run.steps[i - 1].operation == Operation::Write) firstWrite = i;
    ASSERT_GT(firstWrite, 3u);
    for (std::size_t at = 1; at <= run.steps.size(); ++at) {
        SCOPED_TRACE("operation " + std::to_string(at) + " of " + std::to_string(run.steps.size()));
        TempDir faulted;
        ActionNamed("patch").setUp(faulted.path());
        const Bytes before = ReadAll(faulted / "topmenu_plugin.rco");
        bool partly = false, failed = false;
        Outcome outcome;
        {
            FaultPlan plan(at);
            try {
                ActionNamed("patch").run(faulted.path(), outcome);
            } catch (const menutext::PartlyPatchedError&) {
                partly = failed = true;
            } catch (const fileio::FileError&) {
                failed = true;
            }
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(partly, at >= firstWrite);
        if (at < firstWrite) {
            EXPECT_EQ(ReadAll(faulted / "topmenu_plugin.rco"), before);
        }
    }
}

}  // namespace
