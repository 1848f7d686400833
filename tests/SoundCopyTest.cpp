#include <gtest/gtest.h>

#include "startsound/SoundCopy.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;
using namespace startsound;

// Only the first copy is read, as far as the file holds it, and the file is
// closed again on every path.
TEST(FirstCopy, ReadsTheFirstCopyAsFarAsTheFileGoes) {
    TempDir dir;
    const auto opening = dir / "opening_plugin.rco";
    struct Case {
        std::size_t fileSize, copyBytes;
    };
    for (const Case& c : {Case{OpeningFileSize, SoundLength}, Case{SecondSoundStart, SoundLength},
                          Case{SoundStart + 100, 100}, Case{SoundStart, 0}, Case{10, 0}}) {
        const Bytes original = Pattern(c.fileSize, 41);
        WriteAll(opening, original);
        const std::vector<unsigned char> copy = ReadFirstCopy(opening);
        EXPECT_EQ(copy, c.copyBytes ? Slice(original, SoundStart, c.copyBytes) : Bytes()) << c.fileSize;
        EXPECT_EQ(ReadAll(opening), original);
        EXPECT_EQ(fileio::OpenFileCount(), 0);
    }

    const fileio::FileError missing = Caught([&] { ReadFirstCopy(dir / "missing.rco"); });
    EXPECT_EQ(missing.kind(), fileio::ErrorKind::Open);
    {
        FaultPlan plan(2);  // the open, then the read
        EXPECT_EQ(Caught([&] { ReadFirstCopy(opening); }).kind(), fileio::ErrorKind::Read);
    }
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}
