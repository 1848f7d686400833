#include <gtest/gtest.h>

#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace startsound;

namespace {

struct SoundTest : ::testing::Test {
    TempDir dir;
    std::vector<std::string> lines;
    Log log = [this](const std::string& line) { lines.push_back(line); };
    std::filesystem::path opening = dir / "opening_plugin.rco";
    std::filesystem::path vag = dir / "new.vag";
    std::string Shown(const std::filesystem::path& path) { return fileio::DisplayPath(path); }

    void TearDown() override { EXPECT_EQ(fileio::OpenFileCount(), 0); }
};

using Extraction = SoundTest;

TEST_F(Extraction, CopiesTheFirstSoundBesideTheFile) {
    const Bytes original = Pattern(OpeningFileSize, 1);
    WriteAll(opening, original);
    for (int run = 0; run < 2; ++run) EXPECT_EQ(ExtractStartupSound(opening, log), ExtractOutcome::Extracted);

    EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Slice(original, SoundStart, SoundLength));
    EXPECT_EQ(ReadAll(opening), original);
    const std::vector<std::string> once = {"Opening File: " + Shown(opening), "Extracting File: ColdBoot.vag",
                                           "ColdBoot.vag has been extracted to " + Shown(dir.path() / "")};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(lines, twice);
}

// Only the first copy is read: 135880 bytes are enough, one fewer is not,
// and the size of the whole file is never checked.
TEST_F(Extraction, NeedsExactlyTheFirstCopy) {
    for (std::size_t size : {std::size_t{SecondSoundStart}, std::size_t{OpeningFileSize} + 5000}) {
        const Bytes original = Pattern(size, 2);
        WriteAll(opening, original);
        EXPECT_EQ(ExtractStartupSound(opening, log), ExtractOutcome::Extracted);
        EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Slice(original, SoundStart, SoundLength));
    }
    lines.clear();
    WriteAll(opening, Pattern(SecondSoundStart - 1, 3));
    EXPECT_EQ(ExtractStartupSound(opening, log), ExtractOutcome::ReadFailed);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Bytes{}) << "no partial sound is left";
}

TEST_F(Extraction, ColdBootVagAsTheInputStaysUntouched) {
    const Bytes original = Pattern(OpeningFileSize, 4);
    WriteAll(dir / "ColdBoot.vag", original);
    try {
        ExtractStartupSound(dir / "ColdBoot.vag", log);
        ADD_FAILURE() << "no error";
    } catch (const fileio::FileError& error) {
        EXPECT_EQ(error.kind(), fileio::ErrorKind::Create);
        EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Opening File: " + Shown(dir / "ColdBoot.vag"),
                                               "Extracting File: ColdBoot.vag"}));
    EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), original);
}

TEST_F(Extraction, MissingOrHeldInputFailsAfterTheFirstLine) {
    EXPECT_THROW(ExtractStartupSound(opening, log), fileio::FileError);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "ColdBoot.vag"));

    WriteAll(opening, Pattern(OpeningFileSize, 5));
    const Bytes oldSound = {9, 9, 9};
    WriteAll(dir / "ColdBoot.vag", oldSound);
    fileio::File holder = fileio::File::Open(dir / "ColdBoot.vag", fileio::OpenMode::Read);
    EXPECT_THROW(ExtractStartupSound(opening, log), fileio::FileError);
    holder.Close();
    EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), oldSound);
}

using Insertion = SoundTest;

std::vector<std::string> SuccessLines(const std::string& opening, const std::string& vag, std::size_t added,
                                      const std::string& last) {
    return {"Opening File: " + opening,
            "Checking Filesize of " + vag,
            vag + " is <= the original\r\nPadding begins...",
            "Padding done! Added " + std::to_string(added) + " Byte",
            "Inserting into opening_plugin.rco...",
            "Patching the fileheader now...",
            last};
}

// Each size is filled up with zeros in the VAG file itself, written over both
// copies, and named; the rest of the opening file keeps its bytes.
TEST_F(Insertion, FillsUpAndWritesBothCopies) {
    for (std::size_t size : {std::size_t{SoundLength}, std::size_t{0}, std::size_t{SoundLength - 880}}) {
        lines.clear();
        const Bytes original = Pattern(OpeningFileSize, 6);
        const Bytes sound = Pattern(size, 7);
        WriteAll(opening, original);
        WriteAll(vag, sound);
        InsertStartupSound(opening, vag, log);

        Bytes filled = sound;
        filled.resize(SoundLength, 0);
        EXPECT_EQ(ReadAll(vag), filled) << size;
        const Bytes expected = InsertedOpening(original, filled);
        EXPECT_EQ(ReadAll(opening), expected) << size;
        EXPECT_EQ(lines, SuccessLines(Shown(opening), Shown(vag), SoundLength - size, "All done!")) << size;

        // What was inserted extracts again, name block included.
        EXPECT_EQ(ExtractStartupSound(opening, log), ExtractOutcome::Extracted);
        EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Slice(expected, SoundStart, SoundLength));
    }
}

TEST_F(Insertion, RunningTwiceAddsNothingTheSecondTime) {
    WriteAll(opening, Pattern(OpeningFileSize, 8));
    WriteAll(vag, Pattern(500, 9));
    InsertStartupSound(opening, vag, log);
    const Bytes first = ReadAll(opening);
    lines.clear();
    InsertStartupSound(opening, vag, log);
    EXPECT_EQ(ReadAll(opening), first);
    EXPECT_EQ(lines[3], "Padding done! Added 0 Byte");
}

// Too big: logged, and neither file changes; the opening file is not even opened.
TEST_F(Insertion, RefusesASoundTooBig) {
    const Bytes original = Pattern(OpeningFileSize, 10);
    WriteAll(opening, original);
    const Bytes sound = Pattern(SoundLength + 1, 11);
    WriteAll(vag, sound);
    FaultPlan plan;
    InsertStartupSound(opening, vag, log);
    EXPECT_EQ(lines, (std::vector<std::string>{"Opening File: " + Shown(opening), "Checking Filesize of " + Shown(vag),
                                               Shown(vag) + " is too big to insert!"}));
    EXPECT_EQ(ReadAll(vag), sound);
    EXPECT_EQ(ReadAll(opening), original);
    for (const auto& step : plan.steps()) EXPECT_NE(step.path, opening);
}

// A size past 4 GiB is compared whole: cut to 32 bits it would look small.
TEST_F(Insertion, SizeIsASixtyFourBitCount) {
    WriteAll(opening, Pattern(OpeningFileSize, 12));
    WriteAll(vag, {});
    std::filesystem::resize_file(vag, (std::uint64_t{1} << 32) + 100);
    InsertStartupSound(opening, vag, log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], Shown(vag) + " is too big to insert!");
    EXPECT_EQ(std::filesystem::file_size(vag), (std::uint64_t{1} << 32) + 100);
}

// Another size is written all the same, and reported; a short file grows to
// the end of the second copy.
TEST_F(Insertion, OpeningFileOfAnotherSize) {
    for (std::size_t size : {std::size_t{OpeningFileSize} + 1, std::size_t{1000}}) {
        lines.clear();
        const Bytes original = Pattern(size, 13);
        WriteAll(opening, original);
        WriteAll(vag, Pattern(SoundLength, 14));
        InsertStartupSound(opening, vag, log);
        EXPECT_EQ(lines.back(),
                  "The Filesize differes from the original File - something went wrong...Hey its not my fault.");
        const Bytes patched = ReadAll(opening);
        EXPECT_EQ(patched.size(), std::max(size, std::size_t{SecondSoundStart + SoundLength}));
        EXPECT_EQ(Slice(patched, 0, std::min(size, std::size_t{SoundStart})),
                  Slice(original, 0, std::min(size, std::size_t{SoundStart})));
    }
}

TEST_F(Insertion, HeldOrMissingFilesAreRefused) {
    const Bytes original = Pattern(OpeningFileSize, 15);
    const Bytes sound = Pattern(SoundLength, 16);
    WriteAll(opening, original);

    EXPECT_THROW(InsertStartupSound(opening, vag, log), fileio::FileError);  // no VAG file
    EXPECT_EQ(lines.size(), 2u);

    WriteAll(vag, sound);
    {
        fileio::File holder = fileio::File::Open(vag, fileio::OpenMode::Read);
        lines.clear();
        EXPECT_THROW(InsertStartupSound(opening, vag, log), fileio::FileError);
        EXPECT_EQ(lines.size(), 2u);
    }
    {
        fileio::File holder = fileio::File::Open(opening, fileio::OpenMode::Read);
        lines.clear();
        EXPECT_THROW(InsertStartupSound(opening, vag, log), fileio::FileError);
        EXPECT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines.back(), "Padding done! Added 0 Byte");
    }
    EXPECT_EQ(ReadAll(opening), original);
    EXPECT_EQ(ReadAll(vag), sound);
}

}  // namespace
