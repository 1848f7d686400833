// Every action, run once per file operation with that one operation failing
// or falling short: the disk must show exactly the writes before the fault,
// nothing after it may happen, the reported lines are a prefix of a clean
// run's, and no file stays open.
#include <gtest/gtest.h>

#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

struct Outcome {
    std::vector<std::string> lines;  // log lines, or the delivered slots
    bool failed = false;             // an error was reported
};

struct Action {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> setUp;
    std::function<void(const std::filesystem::path& dir, Outcome& outcome)> run;
};

// Runs the action under plan, which learns from outcome how far it has got.
Outcome RunAction(const Action& action, const std::filesystem::path& dir, FaultPlan& plan) {
    Outcome outcome;
    plan.progress = [&outcome] { return outcome.lines.size(); };
    try {
        action.run(dir, outcome);
    } catch (const fileio::FileError&) {
        outcome.failed = true;
    }
    plan.progress = nullptr;
    return outcome;
}

// Each run has a folder of its own: its name is taken out of the log lines.
std::string WithoutFolder(std::string line, const std::filesystem::path& dir) {
    const std::string folder = fileio::DisplayPath(dir);
    for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "<folder>");
    return line;
}

const std::vector<Action>& Actions() {
    using namespace menutext;
    using namespace startsound;
    static const std::vector<Action> actions = {
        {"load",
         [](const auto& dir) { WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(ProfileFor(Language::English)).bytes); },
         [](const auto& dir, Outcome& outcome) {
             LoadMenuFile(dir / "topmenu_plugin.rco", ProfileFor(Language::English),
                          [&](int slot, const std::string& text) {
                              outcome.lines.push_back(std::to_string(slot) + ":" + text);
                          });
         }},
        {"patch",
         [](const auto& dir) { WriteAll(dir / "topmenu_plugin.rco", Pattern(MenuFileSize, 20)); },
         [](const auto& dir, Outcome&) {
             const LanguageProfile& german = ProfileFor(Language::German);
             PatchMenuFile(dir / "topmenu_plugin.rco", german, EditedTexts(), LimitsOf(german));
         }},
        {"extract",
         [](const auto& dir) {
             WriteAll(dir / "opening_plugin.rco", Pattern(OpeningFileSize, 21));
             WriteAll(dir / "ColdBoot.vag", Pattern(99, 22));
         },
         [](const auto& dir, Outcome& outcome) {
             auto log = [&](const std::string& line) { outcome.lines.push_back(WithoutFolder(line, dir)); };
             outcome.failed = ExtractStartupSound(dir / "opening_plugin.rco", log) == ExtractOutcome::ReadFailed;
         }},
        {"insert",
         [](const auto& dir) {
             WriteAll(dir / "opening_plugin.rco", OpeningFile(23));
             WriteAll(dir / "new.vag", VagSound(SoundLength - 1000, 24));
         },
         [](const auto& dir, Outcome& outcome) {
             auto log = [&](const std::string& line) { outcome.lines.push_back(WithoutFolder(line, dir)); };
             InsertStartupSound(dir / "opening_plugin.rco", dir / "new.vag", log, nullptr);
         }},
        // Into a file of another size, once the user has said yes.
        {"insert_confirmed",
         [](const auto& dir) {
             WriteAll(dir / "opening_plugin.rco", OpeningFile(25, 300000));
             WriteAll(dir / "new.vag", VagSound(SoundLength, 26));
         },
         [](const auto& dir, Outcome& outcome) {
             auto log = [&](const std::string& line) { outcome.lines.push_back(WithoutFolder(line, dir)); };
             InsertStartupSound(dir / "opening_plugin.rco", dir / "new.vag", log,
                                [](const OpeningCheck&) { return true; });
         }},
        {"insert_image",
         [](const auto& dir) { WriteAll(dir / "opening_plugin.rco", OpeningFile(27)); },
         [](const auto& dir, Outcome& outcome) {
             auto log = [&](const std::string& line) { outcome.lines.push_back(WithoutFolder(line, dir)); };
             InsertSoundImage(dir / "opening_plugin.rco", VagSound(SoundLength, 28), log, nullptr);
         }},
        // A German file loaded as English: the German places are read too.
        {"load_other_edition",
         [](const auto& dir) {
             Bytes german = FullMenuFile(ProfileFor(Language::German)).bytes;
             for (const SlotPlace& place : ProfileFor(Language::English).places)
                 Put(german, place.offset, Utf16Field(u"ab"));
             WriteAll(dir / "topmenu_plugin.rco", german);
         },
         [](const auto& dir, Outcome& outcome) {
             const MenuFit fit = LoadMenuFile(dir / "topmenu_plugin.rco", ProfileFor(Language::English),
                                              [&](int slot, const std::string&) {
                                                  outcome.lines.push_back(std::to_string(slot));
                                              });
             outcome.lines.push_back(fit.otherEditionFits ? "German fits" : "German does not fit");
         }},
    };
    return actions;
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
    ASSERT_FALSE(clean.failed);
    ASSERT_FALSE(cleanSteps.empty());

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
            FaultPlan plan(at, fault);
            const Outcome outcome = RunAction(action, dir.path(), plan);

            EXPECT_EQ(fileio::OpenFileCount(), 0);
            if (!outcome.failed) {
                // Only a read that returned a byte less than asked, but all
                // that was needed, may go unnoticed; the result is then whole.
                EXPECT_TRUE(fault == fileio::Fault::Short && operation == fileio::Operation::Read);
                EXPECT_EQ(outcome.lines, clean.lines);
                EXPECT_EQ(Snapshot(dir.path()), cleanResult);
                continue;
            }
            EXPECT_EQ(plan.steps().size(), at) << "operations after the fault";
            EXPECT_EQ(Snapshot(dir.path()), Replay(before, plan.steps(), at, fault));
            // Exactly what a clean run had reported when it came to this operation.
            const auto reported = clean.lines.begin() + static_cast<std::ptrdiff_t>(cleanSteps[at - 1].progress);
            EXPECT_EQ(outcome.lines, std::vector<std::string>(clean.lines.begin(), reported));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, FaultInjection, ::testing::Range<std::size_t>(0, Actions().size()),
                         [](const auto& info) { return std::string(Actions()[info.param].name); });

// The clean runs themselves: one open for a load, one per slot for a patch,
// the fill and each copy a single write.
TEST(FileOperations, EachActionDoesOnlyWhatItNeeds) {
    using fileio::Operation;
    auto count = [](const std::vector<FaultPlan::Step>& steps, Operation operation) {
        return std::count_if(steps.begin(), steps.end(), [&](const auto& step) { return step.operation == operation; });
    };
    std::vector<std::vector<FaultPlan::Step>> steps;
    for (const Action& action : Actions()) {
        TempDir dir;
        action.setUp(dir.path());
        FaultPlan plan;
        RunAction(action, dir.path(), plan);
        steps.push_back(plan.steps());
    }
    EXPECT_EQ(count(steps[0], Operation::Open), 1);
    EXPECT_EQ(count(steps[0], Operation::Read), 20);
    EXPECT_EQ(count(steps[1], Operation::Open), 20);
    int characters = 0;
    for (const auto& place : menutext::ProfileFor(menutext::Language::German).places) characters += place.limit;
    EXPECT_EQ(count(steps[1], Operation::Write), characters);
    // open, read the whole sound, and only then create and write
    ASSERT_EQ(steps[2].size(), 4u);
    EXPECT_EQ(steps[2][1].operation, Operation::Read);
    EXPECT_EQ(steps[2][2].operation, Operation::Create);
    // open VAG, read it, open opening, read 4 bytes at each copy, fill, two
    // copies, 2 x 4 name writes
    ASSERT_EQ(steps[3].size(), 16u);
    EXPECT_EQ(steps[3][1].size, startsound::SoundLength - 1000);
    EXPECT_EQ(steps[3][3].size, 4u);
    EXPECT_EQ(steps[3][3].offset, startsound::SoundStart);
    EXPECT_EQ(steps[3][4].offset, startsound::SecondSoundStart);
    EXPECT_EQ(steps[3][5].size, 1000u);
    EXPECT_EQ(steps[3][6].size, startsound::SoundLength);
    EXPECT_EQ(steps[3][7].offset, startsound::SecondSoundStart);
    // the image: open, the two checks, two copies, 8 name writes
    EXPECT_EQ(steps[5].size(), 13u);
    // a load that does not fit: its own twenty reads, then one per German place
    EXPECT_EQ(count(steps[6], Operation::Open), 1);
    EXPECT_EQ(count(steps[6], Operation::Read), 40);
    for (std::size_t i = 21; i < steps[6].size(); ++i) EXPECT_LE(steps[6][i].size, 2u * (28 + 1));
}

}  // namespace
