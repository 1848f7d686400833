// The cold-boot sound written over both copies in opening_plugin.rco, from a
// VAG file or from an image in memory.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "StartupSoundFixture.h"
#include "backups/Backups.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace startsound;
using namespace startsoundtest;

namespace {

using Insertion = SoundTest;

// vagCopy: where the VAG file as it was before its padding is kept, when it was padded.
std::vector<std::string> SuccessLines(const std::string& opening, const std::string& vag, std::size_t added,
                                      const std::string& last, const std::string& vagCopy = {}) {
    // Builds the whole log of a successful insertion, in order: the opening line, the size check,
    // the padding start and the padding count, then an optional line naming the kept copy of the
    // unpadded VAG file, then the three insertion lines ending with last. For a sound of
    // SoundLength - 880 bytes, added is 880 and the line reads "Padding done! Added 880 Byte".
    std::vector<std::string> lines = {"Opening File: " + opening, "Checking Filesize of " + vag,
                                      vag + " is <= the original\r\nPadding begins...",
                                      "Padding done! Added " + std::to_string(added) + " Byte"};
    // An empty vagCopy means no copy line. The callers pass a path only when padding changed the
    // VAG file.
    if (!vagCopy.empty()) lines.push_back("The VAG file as it was before the padding is kept as " + vagCopy);
    // Only last varies between successful runs: "All done!" for an opening file of the right size,
    // and the size-mismatch message otherwise.
    lines.insert(lines.end(), {"Inserting into opening_plugin.rco...", "Patching the fileheader now...", last});
    return lines;
}

// The path of the copy of a file named name that holds bytes, as the log shows it.
std::string CopyHolding(const std::filesystem::path& backups, const char* name, const Bytes& bytes) {
    // Looks through every copy kept under name and returns the first whose bytes equal bytes, in
    // display form. This lets a test predict the log line without knowing how copies are named.
    for (const backups::BackupEntry& entry : backups::ListBackups(backups, name))
        if (ReadAll(entry.path) == bytes) return fileio::DisplayPath(entry.path);
    // With no matching copy the test fails, and the empty string returned also makes the caller's
    // log comparison fail.
    ADD_FAILURE() << "no copy of " << name << " holds these bytes";
    return {};
}

// Each size is filled up with zeros in the VAG file itself, written over both
// copies, and named; the rest of the opening file keeps its bytes.
TEST_F(Insertion, FillsUpAndWritesBothCopies) {
    // Three sizes are tried. Exactly SoundLength needs no padding, so no VAG copy is kept. 48 is a
    // header-sized sound. SoundLength - 880 must gain 880 zero bytes.
    for (std::size_t size : {std::size_t{SoundLength}, std::size_t{48}, std::size_t{SoundLength - 880}}) {
        lines.clear();
        // Both files are rewritten each round, because the round before padded the VAG file and
        // wrote over the opening file.
        const Bytes original = OpeningFile(6);
        const Bytes sound = VagSound(size, 7);
        WriteAll(opening, original);
        WriteAll(vag, sound);
        // never fails the test if it is asked, so an OpeningFile must pass the opening check
        // without a question.
        EXPECT_EQ(InsertStartupSound(opening, vag, log, never, backups), InsertOutcome::Inserted);

        // The expected VAG file is the sound followed by zeros up to SoundLength. The expected
        // opening file is that padded image written over both copies by InsertedOpening.
        Bytes filled = sound;
        filled.resize(SoundLength, 0);
        EXPECT_EQ(ReadAll(vag), filled) << size;
        const Bytes expected = InsertedOpening(original, filled);
        EXPECT_EQ(ReadAll(opening), expected) << size;
        // A copy of the unpadded VAG file is expected only when size < SoundLength, that is, only
        // when padding changed the file.
        EXPECT_EQ(lines, SuccessLines(Shown(opening), Shown(vag), SoundLength - size, "All done!",
                                      size < SoundLength ? CopyHolding(backups, "new.vag", sound) : ""))
            << size;

        // What was inserted extracts again, name block included.
        EXPECT_EQ(ExtractStartupSound(opening, log, backups), ExtractOutcome::Extracted);
        // Extraction takes SoundLength bytes from SoundStart, so this round trip shows that the
        // first copy now holds exactly the padded image.
        EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Slice(expected, SoundStart, SoundLength));
    }
}

// Two runs on the same files. The first pads new.vag to SoundLength and keeps copies of both
// files. The second finds new.vag already full size.
TEST_F(Insertion, RunningTwiceAddsNothingTheSecondTime) {
    WriteAll(opening, OpeningFile(8));
    WriteAll(vag, VagSound(500, 9));
    const Bytes original = ReadAll(opening), sound = ReadAll(vag);
    InsertStartupSound(opening, vag, log, never, backups);
    const Bytes first = ReadAll(opening);
    // Both files are kept as they were before the first run changed them.
    const auto opened = backups::ListBackups(backups, "opening_plugin.rco");
    const auto padded = backups::ListBackups(backups, "new.vag");
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(padded.size(), 1u);
    EXPECT_EQ(ReadAll(opened[0].path), original);
    EXPECT_EQ(ReadAll(padded[0].path), sound);
    lines.clear();
    // new.vag already has SoundLength bytes, so nothing is padded and the same image is written
    // again, which leaves the opening file identical to the first result.
    InsertStartupSound(opening, vag, log, never, backups);
    EXPECT_EQ(ReadAll(opening), first);
    // Index 3 is the padding-count line, following the order in SuccessLines.
    EXPECT_EQ(lines[3], "Padding done! Added 0 Byte");
    // The second run changed neither file, and kept nothing.
    EXPECT_EQ(CopyNames(backups).size(), 2u);
}

// Too big: logged, and neither file changes; the opening file is not even opened.
TEST_F(Insertion, RefusesASoundTooBig) {
    const Bytes original = OpeningFile(10);
    WriteAll(opening, original);
    // SoundLength + 1 is the smallest size that is refused.
    const Bytes sound = VagSound(SoundLength + 1, 11);
    WriteAll(vag, sound);
    // The plan's recorded steps are checked at the end: none of them may name the opening file.
    FaultPlan plan;
    EXPECT_EQ(InsertStartupSound(opening, vag, log, never, backups), InsertOutcome::TooBig);
    // Too big is reported as a third log line and the TooBig outcome, not as an exception.
    EXPECT_EQ(lines, (std::vector<std::string>{"Opening File: " + Shown(opening), "Checking Filesize of " + Shown(vag),
                                               Shown(vag) + " is too big to insert!"}));
    EXPECT_EQ(ReadAll(vag), sound);
    EXPECT_EQ(ReadAll(opening), original);
    for (const auto& step : plan.steps()) EXPECT_NE(step.path, opening);
}

// A size past 4 GiB is compared whole: cut to 32 bits it would look small.
TEST_F(Insertion, SizeIsASixtyFourBitCount) {
    WriteAll(opening, OpeningFile(12));
    // An empty file extended to 2^32 + 100 bytes. Cut to 32 bits, that size would be 100, well
    // under SoundLength, so only a full 64-bit comparison refuses it.
    WriteAll(vag, {});
    std::filesystem::resize_file(vag, (std::uint64_t{1} << 32) + 100);
    EXPECT_EQ(InsertStartupSound(opening, vag, log, never, backups), InsertOutcome::TooBig);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], Shown(vag) + " is too big to insert!");
    // The refused file keeps its full size. It is neither padded nor cut.
    EXPECT_EQ(std::filesystem::file_size(vag), (std::uint64_t{1} << 32) + 100);
}

// A file that is no VAG sound is refused after the first two lines, before
// the opening file is opened; neither file changes.
TEST_F(Insertion, RefusesAFileThatIsNoVagSound) {
    struct Case {
        const char* name;
        Bytes sound;
        std::string why;
    };
    // A valid header with one byte of the magic changed.
    Bytes almost = VagSound(100, 13);
    almost[3] = 'P';
    // A single 'V' is reported by its byte count, not by its magic, so the length is checked
    // before the magic. An empty file has its own wording.
    const Case cases[] = {
        {"empty", {}, "it is empty"},
        {"one byte", {'V'}, "it has 1 byte, fewer than the 48 of a VAG header"},
        {"47 bytes of a header", Slice(VagSound(48, 14), 0, 47), "it has 47 bytes, fewer than the 48 of a VAG header"},
        {"random bytes", Pattern(SoundLength - 100, 15), "it does not start with \"VAGp\""},
        {"a wrong magic", almost, "it does not start with \"VAGp\""},
    };
    // Written once, because no case may change it.
    const Bytes original = OpeningFile(16);
    WriteAll(opening, original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        WriteAll(vag, c.sound);
        FaultPlan plan;
        // A file that is no VAG sound is thrown as a RefusedError, so any outcome returned counts
        // as a failure.
        try {
            InsertStartupSound(opening, vag, log, never, backups);
            ADD_FAILURE() << "not refused";
        } catch (const RefusedError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Nothing was inserted: \"" + Shown(vag) + "\" is not a VAG sound: " + c.why + ".");
        }
        // Only the first two lines appear: the refusal comes right after the size-check line is
        // logged.
        EXPECT_EQ(lines, (std::vector<std::string>{"Opening File: " + Shown(opening), "Checking Filesize of " + Shown(vag)}));
        EXPECT_EQ(ReadAll(vag), c.sound);
        EXPECT_EQ(ReadAll(opening), original);
        for (const auto& step : plan.steps()) EXPECT_NE(step.path, opening);
    }
}

// An opening file that is not as expected is written only when the user says
// so; asked first, with what was found; "No" changes neither file.
TEST_F(Insertion, AsksBeforeWritingAnOpeningFileNotAsExpected) {
    struct Case {
        const char* name;
        Bytes opening;
        OpeningCheck found;
        std::string described;
    };
    Bytes noFirst = OpeningFile(17);
    noFirst[SoundStart] = 'X';
    Bytes noSecond = OpeningFile(17);
    noSecond[SecondSoundStart + 3] = 'q';
    // found is what the question must carry, and described is Describe's text. A size mismatch and
    // a header failure are joined with "; ", and two failed headers are merged into one "neither
    // copy" phrase. The file of 135883 bytes ends 3 bytes into the second header, so only that
    // header fails.
    const Case cases[] = {
        {"300000 bytes", OpeningFile(17, 300000), {300000, true, true}, "it has 300000 bytes, not 254344"},
        {"one byte more", OpeningFile(17, OpeningFileSize + 1), {OpeningFileSize + 1, true, true},
         "it has 254345 bytes, not 254344"},
        {"empty", {}, {0, false, false},
         "it has 0 bytes, not 254344; neither copy of the sound (at bytes 35000 and 135880) starts with a VAG header"},
        {"random bytes", Pattern(OpeningFileSize, 18), {OpeningFileSize, false, false},
         "neither copy of the sound (at bytes 35000 and 135880) starts with a VAG header"},
        {"no first header", noFirst, {OpeningFileSize, false, true},
         "the first copy of the sound (at byte 35000) does not start with a VAG header"},
        {"no second header", noSecond, {OpeningFileSize, true, false},
         "the second copy of the sound (at byte 135880) does not start with a VAG header"},
        {"ends inside the second header", OpeningFile(17, SecondSoundStart + 3), {SecondSoundStart + 3, true, false},
         "it has 135883 bytes, not 254344; the second copy of the sound (at byte 135880) does not start with a VAG "
         "header"},
    };
    // Ten bytes short, so every Yes run pads 10 bytes and keeps a copy of the unpadded VAG file.
    const Bytes sound = VagSound(SoundLength - 10, 19);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(c.found), c.described);
        // Each case is run with No and then with Yes, rewriting both files before each run.
        for (bool answer : {false, true}) {
            lines.clear();
            asked.clear();
            WriteAll(opening, c.opening);
            WriteAll(vag, sound);
            EXPECT_EQ(InsertStartupSound(opening, vag, log, Answer(answer), backups),
                      answer ? InsertOutcome::Inserted : InsertOutcome::Declined);
            // Exactly one question is asked per run, carrying the same size and header flags as
            // found.
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].size, c.found.size);
            EXPECT_EQ(asked[0].firstCopyIsVag, c.found.firstCopyIsVag);
            EXPECT_EQ(asked[0].secondCopyIsVag, c.found.secondCopyIsVag);
            // No gives two log lines and leaves both files unchanged: the question comes after the
            // size check but before any padding.
            if (!answer) {
                EXPECT_EQ(lines.size(), 2u);
                EXPECT_EQ(ReadAll(vag), sound);
                EXPECT_EQ(ReadAll(opening), c.opening);
                continue;
            }
            Bytes filled = sound;
            filled.resize(SoundLength, 0);
            // Yes goes ahead even when the size is wrong, but the last line reports the mismatch
            // instead of "All done!".
            const bool rightSize = c.opening.size() == OpeningFileSize;
            EXPECT_EQ(lines, SuccessLines(Shown(opening), Shown(vag), 10,
                                          rightSize ? "All done!"
                                                    : "The Filesize differes from the original File - something "
                                                      "went wrong...Hey its not my fault.",
                                          CopyHolding(backups, "new.vag", sound)));
            EXPECT_EQ(ReadAll(vag), filled);
            EXPECT_EQ(ReadAll(opening), InsertedOpening(c.opening, filled));
        }
    }
    // A file of the right size with both headers gives an empty description.
    EXPECT_EQ(Describe({OpeningFileSize, true, true}), "");
}

// An opening file that cannot be opened, or is the VAG file itself under any
// name, leaves both files as they were: the VAG file is not filled up.
TEST_F(Insertion, OpeningFileThatCannotBeUsedChangesNeitherFile) {
    // A folder named like an opening file, to reach the not-a-file refusal.
    std::filesystem::create_directory(dir / "folder.rco");
    struct Case {
        const char* name;
        std::filesystem::path opening;
        std::string error;  // the start of the text
        // held opens the file in this program before the call. readOnly makes the fault hook fail
        // the open of this case's path.
        bool held = false;
        bool readOnly = false;
    };
    std::vector<Case> cases = {
        {"missing", dir / "missing.rco", "Cannot open \"" + Shown(dir / "missing.rco") + "\" for reading and writing: "},
        {"held here", opening, "Cannot open \"" + Shown(opening) +
                                   "\" for reading and writing: the file is already open in this program", true},
        {"read-only", opening, "Cannot open \"" + Shown(opening) + "\" for reading and writing: simulated failure",
         false, true},
        {"a folder", dir / "folder.rco", "Cannot open \"" + Shown(dir / "folder.rco") +
                                             "\" for reading and writing: it is a folder, not a file"},
        {"the VAG file", vag, "Nothing was inserted: the VAG file \"" + Shown(vag) + "\" is the opening_plugin.rco itself."},
    };
#ifndef _WIN32
    // A link to the VAG file under another name. The insertion must recognise it as the same file.
    // The pipe covers a path that exists but is not a regular file.
    std::filesystem::create_symlink(vag, dir / "link.rco");
    mkfifo((dir / "pipe.rco").c_str(), 0600);
    cases.push_back({"a pipe", dir / "pipe.rco",
                     "Cannot open \"" + Shown(dir / "pipe.rco") + "\" for reading and writing: it is a pipe, not a file"});
    cases.push_back({"a link to the VAG file", dir / "link.rco",
                     "Nothing was inserted: the VAG file \"" + Shown(vag) + "\" is the opening_plugin.rco itself."});
#endif
    const Bytes original = OpeningFile(20);
    const Bytes sound = VagSound(1000, 21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        WriteAll(opening, original);
        WriteAll(vag, sound);
        // Keeps the file open during the call. Resetting it afterwards releases it, so TearDown's
        // open-file count can reach zero.
        std::optional<fileio::File> holder;
        if (c.held) holder = fileio::File::Open(c.opening, fileio::OpenMode::Read);
        if (c.readOnly)
            fileio::SetFaultHook([&](const fileio::OperationInfo& info) {
                return info.operation == fileio::Operation::Open && info.path == c.opening ? fileio::Fault::Fail
                                                                                           : fileio::Fault::None;
            });
        std::string text;
        try {
            // File errors and refusals are both thrown, so catching std::exception collects either
            // text.
            InsertStartupSound(c.opening, vag, log, never, backups);
        } catch (const std::exception& error) {
            text = error.what();
        }
        // The hook is cleared before the files are read back, because ReadAll(opening) would
        // otherwise hit the simulated failure in the read-only case.
        fileio::SetFaultHook(nullptr);
        holder.reset();
        // Only the prefix is compared: what follows it, such as the system's reason for a missing
        // file, is not checked.
        EXPECT_EQ(text.substr(0, c.error.size()), c.error) << text;
        // Two lines, so each failure comes before padding. The 1000-byte VAG file would otherwise
        // have been filled up.
        EXPECT_EQ(lines.size(), 2u);
        EXPECT_EQ(ReadAll(vag), sound);
        EXPECT_EQ(ReadAll(opening), original);
    }
}

TEST_F(Insertion, VagFileThatCannotBeOpenedIsRefusedAfterTwoLines) {
    const Bytes original = OpeningFile(22);
    WriteAll(opening, original);
    // No VAG file exists yet, so its open throws after the first two lines.
    EXPECT_THROW(InsertStartupSound(opening, vag, log, never, backups), fileio::FileError);  // no VAG file
    EXPECT_EQ(lines.size(), 2u);

    const Bytes sound = VagSound(SoundLength, 23);
    WriteAll(vag, sound);
    // Holding the VAG file open in this program makes the insertion's open refused with InUseHere.
    fileio::File holder = fileio::File::Open(vag, fileio::OpenMode::Read);
    lines.clear();
    const fileio::FileError error = Caught([&] { InsertStartupSound(opening, vag, log, never, backups); });
    EXPECT_EQ(error.refusal(), fileio::Refusal::InUseHere);
    EXPECT_EQ(lines.size(), 2u);
    // Closed before the files are read back and before TearDown counts open files.
    holder.Close();
    EXPECT_EQ(ReadAll(opening), original);
    EXPECT_EQ(ReadAll(vag), sound);
}

// The insertion of an image from memory: the same checks and the same last
// four lines as InsertStartupSound, and nothing before them.
TEST_F(Insertion, SoundImageFromMemory) {
    const Bytes image = VagSound(SoundLength, 24);
    const Bytes original = OpeningFile(25);
    WriteAll(opening, original);
    // The image is exactly SoundLength bytes, so there is no padding, no VAG file and no copy
    // line, only the three insertion lines.
    EXPECT_EQ(InsertSoundImage(opening, image, log, never, backups), InsertOutcome::Inserted);
    EXPECT_EQ(ReadAll(opening), InsertedOpening(original, image));
    EXPECT_EQ(lines, (std::vector<std::string>{"Inserting into opening_plugin.rco...", "Patching the fileheader now...",
                                               "All done!"}));

    lines.clear();
    const Bytes other = OpeningFile(26, 300000);
    WriteAll(opening, other);
    // A 300000-byte opening file leads to one question. No returns Declined and logs nothing.
    EXPECT_EQ(InsertSoundImage(opening, image, log, Answer(false), backups), InsertOutcome::Declined);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(ReadAll(opening), other);
    // An image one byte short is not padded: it throws invalid_argument, so an image from memory
    // must be exactly SoundLength bytes.
    EXPECT_THROW(InsertSoundImage(opening, Slice(image, 0, SoundLength - 1), log, never, backups), std::invalid_argument);
    EXPECT_THROW(InsertSoundImage(dir / "missing.rco", image, log, never, backups), fileio::FileError);
    // Neither call that threw changed the opening file.
    EXPECT_EQ(ReadAll(opening), other);
}

}  // namespace
