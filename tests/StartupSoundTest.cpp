/*
 * Checks ExtractStartupSound, which reads the first copy of the sound out of an opening file and
 * writes it as ColdBoot.vag in the same folder. Its output is the log lines, an ExtractResult
 * carrying an outcome and a reason, or an exception. The cases cover repeated runs, files too
 * short or failing to read, the optional question about a file that is not as expected, refusal
 * when the chosen file is ColdBoot.vag itself, and keeping an earlier ColdBoot.vag of other bytes.
 * Each case checks the log and the bytes of every file involved.
 */
#include <gtest/gtest.h>

#include "StartupSoundFixture.h"
#include "backups/Backups.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace startsound;
using namespace startsoundtest;

namespace {

using Extraction = SoundTest;

TEST_F(Extraction, CopiesTheFirstSoundBesideTheFile) {
    // The patterned bytes have no VAG headers, yet the form without a question still extracts.
    const Bytes original = Pattern(OpeningFileSize, 1);
    WriteAll(opening, original);
    // The second run finds ColdBoot.vag already holding the sound, so it logs no kept-copy line
    // and its three lines repeat the first run's.
    for (int run = 0; run < 2; ++run) EXPECT_EQ(ExtractStartupSound(opening, log, backups), ExtractOutcome::Extracted);

    EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Slice(original, SoundStart, SoundLength));
    EXPECT_EQ(ReadAll(opening), original);
    const std::vector<std::string> once = {"Opening File: " + Shown(opening), "Extracting File: ColdBoot.vag",
                                           "ColdBoot.vag has been extracted to " + Shown(dir.path() / "")};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(lines, twice);
}

// Only the first copy is read: 135880 bytes are enough, and the size of the
// whole file is never checked.
TEST_F(Extraction, NeedsExactlyTheFirstCopy) {
    // SecondSoundStart bytes is the shortest file that works, because the first copy ends where
    // the second begins. A file 5000 bytes longer than expected works too, since its total size is
    // never compared.
    for (std::size_t size : {std::size_t{SecondSoundStart}, std::size_t{OpeningFileSize} + 5000}) {
        const Bytes original = Pattern(size, 2);
        WriteAll(opening, original);
        EXPECT_EQ(ExtractStartupSound(opening, log, backups), ExtractOutcome::Extracted);
        EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Slice(original, SoundStart, SoundLength));
    }
}

// A file that ends inside the sound creates no ColdBoot.vag, and one that is
// already there keeps its bytes.
TEST_F(Extraction, FileEndingInsideTheSoundLeavesColdBootVagAlone) {
    // ColdBoot.vag is first absent, then full-size, then empty, and must stay exactly as it was.
    const std::optional<Bytes> earlier[] = {std::nullopt, Pattern(SoundLength, 30), Bytes{}};
    // The sizes are one byte short of the sound's end, 10 bytes into the sound, and an empty file.
    for (std::size_t size : {std::size_t{SecondSoundStart} - 1, std::size_t{SoundStart} + 10, std::size_t{0}})
        for (const auto& before : earlier) {
            SCOPED_TRACE(std::to_string(size) + (before ? " over a ColdBoot.vag" : ""));
            lines.clear();
            std::filesystem::remove(dir / "ColdBoot.vag");
            if (before) WriteAll(dir / "ColdBoot.vag", *before);
            WriteAll(opening, Pattern(size, 3));
            const ExtractResult result = ExtractStartupSound(opening, log, backups);
            EXPECT_EQ(result, ExtractOutcome::ReadFailed);
            // The reason gives the real size and the end of the sound, for example "the file has
            // 35010 bytes; the sound ends at byte 135880".
            EXPECT_EQ(result.reason, "the file has " + std::to_string(size) + " bytes; the sound ends at byte 135880");
            // The short read is reported through the result, not the log, so only the first two
            // lines appear.
            EXPECT_EQ(lines.size(), 2u);
            EXPECT_EQ(std::filesystem::exists(dir / "ColdBoot.vag"), before.has_value());
            if (before) {
                EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), *before);
            }
        }
}

// A read that fails in a file long enough: the file layer's words for it.
TEST_F(Extraction, FailedReadSaysWhy) {
    WriteAll(opening, Pattern(OpeningFileSize, 6));
    // The recorded steps are checked just below: the second one must be the read of the sound.
    FaultPlan plan(2);  // the open, then the read of the sound
    const ExtractResult result = ExtractStartupSound(opening, log, backups);
    EXPECT_EQ(result, ExtractOutcome::ReadFailed);
    EXPECT_EQ(plan.steps().at(1).operation, fileio::Operation::Read);
    // rfind with position 0 returns 0 only when the reason starts with this prefix.
    EXPECT_EQ(result.reason.rfind("Cannot read from \"" + Shown(opening) + "\": ", 0), 0u) << result.reason;
    // A failed read leaves no ColdBoot.vag behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "ColdBoot.vag"));
}

// With a question: asked once the sound is read, only about a file that is
// not as expected; No creates no ColdBoot.vag and leaves an earlier one alone.
TEST_F(Extraction, AsksAboutAnUnexpectedFileBeforeItCreatesColdBootVag) {
    struct Case {
        const char* name;
        Bytes file;
        std::optional<OpeningCheck> question;
    };
    Bytes noSecondHeader = OpeningFile(7);
    // Breaks the first byte of the second header while leaving the first copy intact.
    Put(noSecondHeader, SecondSoundStart, {'X'});
    // A nullopt question means the file is as expected and no question may be asked. The file that
    // stops at SecondSoundStart still holds the whole first copy but has no second header.
    const Case cases[] = {
        {"as expected", OpeningFile(7), std::nullopt},
        {"longer", OpeningFile(7, OpeningFileSize + 100), OpeningCheck{OpeningFileSize + 100, true, true}},
        {"no header at the first copy", Pattern(OpeningFileSize, 8), OpeningCheck{OpeningFileSize, false, false}},
        {"no header at the second copy", noSecondHeader, OpeningCheck{OpeningFileSize, true, false}},
        {"ends with the first copy", Slice(OpeningFile(7), 0, SecondSoundStart), OpeningCheck{SecondSoundStart, true, false}},
    };
    // Three bytes that match no sound, so every extraction over them keeps a copy and logs a
    // fourth line.
    const Bytes earlier = {1, 2, 3};
    for (const Case& c : cases)
        for (bool answer : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (answer ? ", yes" : ", no"));
            lines.clear();
            asked.clear();
            WriteAll(opening, c.file);
            WriteAll(dir / "ColdBoot.vag", earlier);
            // Taken before the call, so a No can be shown to keep nothing.
            const std::vector<std::string> keptBefore = BackupNames(backups);
            const ExtractResult result = ExtractStartupSound(opening, log, Answer(answer), backups);
            // The question is asked only for an unexpected file, and only after the sound has been
            // read.
            ASSERT_EQ(asked.size(), c.question ? 1u : 0u);
            if (c.question) {
                EXPECT_EQ(asked[0].size, c.question->size);
                EXPECT_EQ(asked[0].firstCopyIsVag, c.question->firstCopyIsVag);
                EXPECT_EQ(asked[0].secondCopyIsVag, c.question->secondCopyIsVag);
            }
            // The extraction happens on Yes, or when there was nothing to ask.
            const bool extracted = answer || !c.question;
            EXPECT_EQ(result, extracted ? ExtractOutcome::Extracted : ExtractOutcome::Declined);
            EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), extracted ? Slice(c.file, SoundStart, SoundLength) : earlier);
            EXPECT_EQ(ReadAll(opening), c.file);
            // Extracted over the earlier bytes: they are kept, and a line says where.
            ASSERT_EQ(lines.size(), extracted ? 4u : 2u);
            if (extracted)
                EXPECT_EQ(lines[3].rfind("The earlier ColdBoot.vag is kept as ", 0), 0u) << lines[3];
            else
                EXPECT_EQ(BackupNames(backups), keptBefore);
        }
}

// ColdBoot.vag chosen as the opening file, under its own name or another: the
// extraction says what happened, after its first two lines, before it reads.
TEST_F(Extraction, OntoItsOwnInputIsRefused) {
    std::filesystem::create_directory(dir / "sub");
    WriteAll(dir / "sub" / "other", {});
    // other and sub/ColdBoot.vag become two names of one file, so choosing other would write the
    // sound over the chosen file.
    std::filesystem::create_hard_link(dir / "sub" / "other", dir / "sub" / "ColdBoot.vag");
    struct Case {
        std::filesystem::path chosen, stored;
        std::size_t size;
    };
    // The 1000-byte case shows that the refusal comes before the read, which would otherwise fail
    // on the length.
    std::vector<Case> cases = {
        {dir / "ColdBoot.vag", dir / "ColdBoot.vag", OpeningFileSize},
        {dir / "ColdBoot.vag", dir / "ColdBoot.vag", 1000},  // too short to read: refused all the same
        {dir / "sub" / "other", dir / "sub" / "other", OpeningFileSize},  // a second name of ColdBoot.vag
    };
#ifndef _WIN32
    // A link named like an opening file that points at ColdBoot.vag.
    std::filesystem::create_symlink(dir / "ColdBoot.vag", dir / "link.rco");
    cases.push_back({dir / "link.rco", dir / "ColdBoot.vag", OpeningFileSize});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.chosen));
        lines.clear();
        const Bytes original = Pattern(c.size, 4);
        // Written through the stored name, so the linked cases reach the same bytes.
        WriteAll(c.stored, original);
        try {
            ExtractStartupSound(c.chosen, log, backups);
            ADD_FAILURE() << "not refused";
        } catch (const RefusedError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Nothing was extracted: \"" + Shown(c.chosen) +
                          "\" is itself the ColdBoot.vag that the sound would be saved as. Choose the "
                          "opening_plugin.rco the sound comes from.");
        }
        // Exactly two lines are logged before the refusal is thrown.
        EXPECT_EQ(lines, (std::vector<std::string>{"Opening File: " + Shown(c.chosen), "Extracting File: ColdBoot.vag"}));
        EXPECT_EQ(ReadAll(c.stored), original);
    }
}

// An earlier ColdBoot.vag of other bytes is kept before it is replaced, and
// one more line says where; one that holds the sound already is left alone.
TEST_F(Extraction, KeepsAnEarlierColdBootVagOfOtherBytes) {
    const Bytes original = Pattern(OpeningFileSize, 31);
    const Bytes sound = Slice(original, SoundStart, SoundLength);
    WriteAll(opening, original);
    struct Case {
        const char* name;
        std::optional<Bytes> earlier;
        bool kept;
    };
    // Shorter and longer bytes are kept. The same sound is not kept, since writing it over would
    // lose nothing, and neither are an empty file or a missing one.
    const Case cases[] = {
        {"shorter", Pattern(500, 32), true},
        {"longer, cut to the sound", Pattern(SoundLength + 7000, 33), true},
        {"the same sound", sound, false},
        {"empty", Bytes{}, false},
        {"none", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        std::filesystem::remove(dir / "ColdBoot.vag");
        if (c.earlier) WriteAll(dir / "ColdBoot.vag", *c.earlier);
        // Counted before the call, since copies from earlier cases remain in the backups folder.
        const auto keptBefore = backups::ListBackups(backups, "ColdBoot.vag");
        EXPECT_EQ(ExtractStartupSound(opening, log, backups), ExtractOutcome::Extracted);
        EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), sound);
        const auto kept = backups::ListBackups(backups, "ColdBoot.vag");
        // One more copy exists only in the cases marked kept.
        ASSERT_EQ(kept.size(), keptBefore.size() + (c.kept ? 1 : 0));
        std::vector<std::string> expected = {"Opening File: " + Shown(opening), "Extracting File: ColdBoot.vag",
                                             "ColdBoot.vag has been extracted to " + Shown(dir.path() / "")};
        if (c.kept) {
            // kept[0] is the copy made by this call, and it holds the earlier bytes in full, even
            // for the longer case.
            expected.push_back("The earlier ColdBoot.vag is kept as " + Shown(kept[0].path));
            EXPECT_EQ(ReadAll(kept[0].path), *c.earlier);
        }
        EXPECT_EQ(lines, expected);
    }
    // The same earlier bytes again: the copy there is named, none is added,
    // and it is now the one last kept.
    lines.clear();
    // These are the same bytes as the "shorter" case. An existing copy holds them, so that copy is
    // named in the log and the count stays at two.
    WriteAll(dir / "ColdBoot.vag", Pattern(500, 32));
    EXPECT_EQ(ExtractStartupSound(opening, log, backups), ExtractOutcome::Extracted);
    const auto kept = backups::ListBackups(backups, "ColdBoot.vag");
    EXPECT_EQ(kept.size(), 2u);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "The earlier ColdBoot.vag is kept as " + Shown(kept[0].path));
    EXPECT_EQ(ReadAll(kept[0].path), Pattern(500, 32));
}

TEST_F(Extraction, MissingOrHeldFilesFailAndChangeNothing) {
    // With no opening file, the open throws after only the first line, and no ColdBoot.vag is
    // created.
    EXPECT_THROW(ExtractStartupSound(opening, log, backups), fileio::FileError);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "ColdBoot.vag"));

    WriteAll(opening, Pattern(OpeningFileSize, 5));
    const Bytes oldSound = {9, 9, 9};
    WriteAll(dir / "ColdBoot.vag", oldSound);
    // Holding ColdBoot.vag open in this program makes its write refused with InUseHere, and the
    // old bytes survive.
    fileio::File holder = fileio::File::Open(dir / "ColdBoot.vag", fileio::OpenMode::Read);
    const fileio::FileError error = Caught([&] { ExtractStartupSound(opening, log, backups); });
    EXPECT_EQ(error.refusal(), fileio::Refusal::InUseHere);
    holder.Close();
    EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), oldSound);
}

}  // namespace
