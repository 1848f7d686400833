// quirnel-cli's standard output when its reader goes away or its disk is
// full: the action is never ended part way, and the standard error says
// what was done.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "startsound/StartupSound.h"

// A shell's pipes and /dev/full: on Linux.
#ifndef _WIN32
namespace {

using namespace clitest;

// Runs a shell line with the program beside the test as $CLI; the status
// the line leaves in its file "status", and what went to "err".
struct ShellRun {
    int status = -1;
    std::string err;
};
ShellRun Shell(const TempDir& dir, const std::string& line) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quirnel-cli";
    const std::string script = "CLI='" + P(program) + "'\n" + line + "\n";
    WriteAll(dir / "run.sh", Bytes(script.begin(), script.end()));
    std::filesystem::remove(dir / "status");
    std::system(("bash '" + P(dir / "run.sh") + "'").c_str());
    ShellRun run;
    const Bytes status = ReadAll(dir / "status"), err = ReadAll(dir / "err");
    run.status = std::atoi(std::string(status.begin(), status.end()).c_str());
    run.err.assign(err.begin(), err.end());
    return run;
}

// A reader that closes after each line in turn ends no insertion part way:
// the opening file holds the new sound whole, and where the log was not
// read to its end, the exit status is 3 and the standard error repeats its
// last line.
TEST_F(CliTest, InsertionOutlivesItsReader) {
    const std::filesystem::path opening = dir / "opening_plugin.rco", vag = dir / "sound.vag";
    const Bytes bytes = OpeningFile(5), sound = VagSound(startsound::SoundLength, 9);
    WriteAll(vag, sound);
    WriteAll(opening, bytes);
    const ProgramRun whole = Cli({"insert", P(opening), P(vag)});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto lines = std::count(whole.out.begin(), whole.out.end(), '\n');
    ASSERT_GE(lines, 4) << whole.out;
    for (int k = 1; k <= lines; ++k) {
        WriteAll(opening, bytes);
        RemoveOwnBackups();
        const ShellRun run = Shell(dir, "\"$CLI\" insert '" + P(opening) + "' '" + P(vag) + "' 2>'" + P(dir / "err") +
                                            "' | head -n " + std::to_string(k) + " >/dev/null; echo ${PIPESTATUS[0]} >'" +
                                            P(dir / "status") + "'");
        EXPECT_TRUE(run.status == 0 || run.status == 3) << k << ": " << run.status << run.err;
        if (run.status == 3) {
            EXPECT_NE(run.err.find("could not be written.\nAll done!\n"), std::string::npos) << run.err;
        }
        EXPECT_EQ(ReadAll(opening), InsertedOpening(bytes, sound)) << k;
        EXPECT_EQ(BackupsOf(opening).size(), 1u) << k;
    }
}

// Standard output on a full disk: the action is done, and the standard
// error says so, or that nothing was written.
TEST_F(CliTest, FullStandardOutput) {
    const std::filesystem::path menu = dir / "topmenu_plugin.rco", opening = dir / "opening_plugin.rco";
    WriteAll(menu, FullMenuFile(English()).bytes);
    WriteAll(opening, OpeningFile(5));
    WriteAll(dir / "sound.vag", VagSound(startsound::SoundLength, 9));
    const std::string note = "quirnel-cli: the standard output could not be written.\n";
    struct Case {
        std::string args, said;
    };
    for (const Case& c : std::vector<Case>{
             {"patch '" + P(menu) + "' --edition en --slot 1=x", note + P(menu) + " patched!\n"},
             {"captions '" + P(menu) + "' --edition en", note + "Nothing was written.\n"},
             {"insert '" + P(opening) + "' '" + P(dir / "sound.vag") + "'", note + "All done!\n"},
             {"insert '" + P(opening) + "' '" + P(dir / "none.vag") + "'", "Nothing was written"},
         }) {
        const ShellRun run = Shell(dir, "\"$CLI\" " + c.args + " >/dev/full 2>'" + P(dir / "err") + "'; echo $? >'" +
                                            P(dir / "status") + "'");
        EXPECT_EQ(run.status, 3) << c.args;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.args << "\n" << run.err;
    }
    Bytes patched = FullMenuFile(English()).bytes;
    Put(patched, English().places[0].offset, PatchedField("x", English().places[0].limit));
    EXPECT_EQ(ReadAll(menu), patched);
    EXPECT_EQ(ReadAll(opening), InsertedOpening(OpeningFile(5), VagSound(startsound::SoundLength, 9)));
}

}  // namespace
#endif
