// Another program holding a file: util-linux's flock(1) takes the same kind
// of lock the program takes, from a separate process. Each action is refused
// with the "in use" text while it holds the file, changes nothing, and works
// once that process has ended.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// Holds a file locked from a separate process for as long as this object lives: the child is
// replaced by flock(1), which takes an exclusive lock on the file and then runs a shell that
// prints "held" and sleeps.
class OtherProcess {
public:
    explicit OtherProcess(const std::filesystem::path& file) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            // The child's standard output becomes the pipe's write end, so the shell's "held"
            // reaches the parent.
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            // With --no-fork, flock runs the command in its own process, and the shell then execs
            // sleep, so pid_ ends up as the process holding the lock.
            execlp("flock", "flock", "--exclusive", "--no-fork", file.c_str(), "sh", "-c", "echo held; exec sleep 60",
                   static_cast<char*>(nullptr));
            // If flock cannot be started, the child exits without writing, and held_ stays false.
            _exit(127);
        }
        // The parent closes its copy of the write end, so fgets sees end of file if the child dies
        // without writing, instead of waiting forever.
        close(pipeEnds[1]);
        FILE* out = fdopen(pipeEnds[0], "r");
        char line[16] = {};
        // "held" is printed only once the lock is taken, so when this is true the file is locked
        // before the constructor returns.
        held_ = std::fgets(line, sizeof line, out) != nullptr && std::string(line) == "held\n";
        std::fclose(out);
    }
    ~OtherProcess() { End(); }
    bool held() const { return held_; }
    // Reaping the child means the lock is gone when End returns, which the retry after End relies
    // on. Setting pid_ to -1 makes a second call, such as the destructor's, do nothing.
    void End() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

struct Case {
    const char* action;
    const char* heldFile;
    std::function<void(const std::filesystem::path& dir)> run;
};

void Load(const std::filesystem::path& dir) {
    menutext::LoadMenuFile(dir / "topmenu_plugin.rco", menutext::ProfileFor(menutext::Language::English),
                           [](int, const std::string&) {});
}

void Patch(const std::filesystem::path& dir) {
    const auto& profile = menutext::ProfileFor(menutext::Language::English);
    // Patches with an empty set of texts, comparing against the strings as they now stand in the
    // file.
    menutext::PatchMenuFile(dir / "topmenu_plugin.rco", profile, {}, LimitsOf(profile),
                            AsLoaded(dir / "topmenu_plugin.rco", profile), dir / "Backups");
}

void Extract(const std::filesystem::path& dir) {
    ASSERT_EQ(startsound::ExtractStartupSound(dir / "opening_plugin.rco", [](const std::string&) {}, dir / "Backups"),
              startsound::ExtractOutcome::Extracted);
}

void Insert(const std::filesystem::path& dir) {
    ASSERT_EQ(startsound::InsertStartupSound(dir / "opening_plugin.rco", dir / "sound.vag", [](const std::string&) {},
                                             nullptr, dir / "Backups"),
              startsound::InsertOutcome::Inserted);
}

// Each case names the action and which of its files the other process locks.
TEST(OtherProcess, HoldingAnyFileRefusesTheActionUntilItEnds) {
    const Case cases[] = {
        {"load", "topmenu_plugin.rco", Load},
        {"patch", "topmenu_plugin.rco", Patch},
        {"extract", "opening_plugin.rco", Extract},
        {"extract", "ColdBoot.vag", Extract},
        {"insert", "sound.vag", Insert},
        {"insert", "opening_plugin.rco", Insert},
    };
    // Each case starts from a fresh folder, so a refused action can be checked against the folder
    // as it was written.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " with " + c.heldFile + " held");
        TempDir dir;
        WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(menutext::ProfileFor(menutext::Language::English)).bytes);
        WriteAll(dir / "opening_plugin.rco", OpeningFile(1));
        WriteAll(dir / "ColdBoot.vag", Pattern(10, 2));
        WriteAll(dir / "sound.vag", VagSound(startsound::SoundLength, 3));
        const Folder before = Snapshot(dir.path());

        OtherProcess other(dir / c.heldFile);
        ASSERT_TRUE(other.held());
        try {
            c.run(dir.path());
            ADD_FAILURE() << "not refused";
        } catch (const fileio::FileError& error) {
            EXPECT_EQ(error.path(), dir / c.heldFile);
            EXPECT_NE(std::string(error.what()).find("in use by another program"), std::string::npos) << error.what();
        }
        // The refusal must leave every file in the folder as it was and close all the files it
        // opened.
        EXPECT_EQ(Snapshot(dir.path()), before);
        EXPECT_EQ(fileio::OpenFileCount(), 0);

        other.End();
        // Extract and Insert also assert their outcomes, so this checks that the action fully
        // works once the lock is gone.
        EXPECT_NO_THROW(c.run(dir.path()));
    }
}

}  // namespace
