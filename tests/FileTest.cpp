/*
 * Tests fileio::File and its free helpers. Each test works in a fresh TempDir that the testsupport
 * helpers fill (WriteAll, Pattern) and read back (ReadAll), so each check compares the bytes on
 * disk with bytes built in the test. Failures are taken from the throwing lambda by Caught and
 * checked by kind, refusal, reason and the exact what() text. Several tests end by expecting
 * fileio::OpenFileCount() to be 0 once their Files are closed or out of scope. Injected faults
 * come from FaultPlan or SetFaultHook and are ended before the bytes are read back.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "fileio/File.h"
#include "support/TestSupport.h"

using namespace testsupport;
using fileio::ErrorKind;
using fileio::File;
using fileio::FileError;
using fileio::OpenMode;

namespace {

TEST(File, OpeningNeverCreatesNorTruncates) {
    TempDir dir;
    const Bytes original = Pattern(100, 1);
    WriteAll(dir / "data", original);
    // Each of the three modes must open the 100-byte file at its full size, and a missing name
    // must fail with ErrorKind::Open without creating it.
    for (OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite}) {
        File file = File::Open(dir / "data", mode);
        EXPECT_EQ(file.Size(), 100u);
        // Closed before ReadAll, because an open File holds the file against every other open in
        // this program, as ExclusiveUse shows.
        file.Close();
        EXPECT_EQ(ReadAll(dir / "data"), original);

        const FileError error = Caught([&] { File::Open(dir / "missing", mode); });
        EXPECT_EQ(error.kind(), ErrorKind::Open);
        EXPECT_EQ(error.path(), dir / "missing");
        // Searching for the name followed by a closing quote checks that the message quotes the
        // path and that the quoted path ends with the missing name.
        EXPECT_NE(std::string(error.what()).find("missing\""), std::string::npos) << error.what();
#ifndef _WIN32
        // This is the POSIX strerror text for ENOENT, so it is checked only off Windows.
        EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos) << error.what();
#endif
        EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    }
}

TEST(File, CreateReplacesAnExistingFile) {
    TempDir dir;
    WriteAll(dir / "out", Pattern(50, 2));
    // Create on an existing 50-byte file must leave only the 3 bytes written afterwards.
    File file = File::Create(dir / "out");
    const Bytes data = {1, 2, 3};
    file.Write(data.data(), data.size());
    file.Close();
    EXPECT_EQ(ReadAll(dir / "out"), data);
}

TEST(File, WritesInPlaceAndGrowsPastTheEnd) {
    TempDir dir;
    Bytes expected = Pattern(10, 3);
    WriteAll(dir / "data", expected);
    // Worked example: the file has 10 bytes, "ab" lands on bytes 4 and 5, then a seek to 20 and a
    // write of 'z' give 21 bytes. Bytes 10 to 19 read back as zeros, which resize(20, 0)
    // reproduces.
    File file = File::Open(dir / "data", OpenMode::Write);
    file.Seek(4);
    file.Write("ab", 2);
    file.Seek(20);
    file.Write("z", 1);
    file.Close();
    Put(expected, 4, {'a', 'b'});
    expected.resize(20, 0);
    expected.push_back('z');
    EXPECT_EQ(ReadAll(dir / "data"), expected);
}

TEST(File, ShortReadNamesWhereTheFileEnds) {
    TempDir dir;
    WriteAll(dir / "data", Pattern(10, 4));
    File file = File::Open(dir / "data", OpenMode::Read);
    // From byte 6 of a 10-byte file only 4 of the 8 asked bytes remain. ReadUpTo returns that 4,
    // while Read treats the shortfall as an error.
    file.Seek(6);
    char buffer[8];
    EXPECT_EQ(file.ReadUpTo(buffer, sizeof buffer), 4u);
    // The test seeks back to byte 6 so that the failing Read starts where its message says it
    // does.
    file.Seek(6);
    const FileError error = Caught([&] { file.Read(buffer, sizeof buffer); });
    EXPECT_EQ(error.kind(), ErrorKind::Read);
    EXPECT_STREQ(error.what(), ("Cannot read 8 bytes from byte 6 of \"" + (dir / "data").string() +
                                "\": the file ends at byte 10").c_str());
}

// Every open and create is refused while another open holds the file, and
// the held file keeps its bytes; once released, it can be used again. The
// hold here is this program's own, and the error says so.
TEST(File, ExclusiveUse) {
    TempDir dir;
    const Bytes original = Pattern(64, 5);
    WriteAll(dir / "held", original);
    for (OpenMode holdMode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite}) {
        // Every hold mode is tried against every open mode and Create, so read-only holders also
        // block readers.
        File holder = File::Open(dir / "held", holdMode);
        for (OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite}) {
            const FileError error = Caught([&] { File::Open(dir / "held", mode); });
            EXPECT_EQ(error.kind(), ErrorKind::Open);
            EXPECT_EQ(error.refusal(), fileio::Refusal::InUseHere);
            EXPECT_NE(std::string(error.what()).find(": the file is already open in this program"), std::string::npos);
        }
        // The refused Create must not have truncated the held file, which the ReadAll of all 64
        // bytes after the release confirms.
        const FileError error = Caught([&] { File::Create(dir / "held"); });
        EXPECT_EQ(error.kind(), ErrorKind::Create);
        EXPECT_STREQ(error.what(),
                     ("Cannot create \"" + fileio::DisplayPath(dir / "held") +
                      "\": the file is already open in this program").c_str());
        holder.Close();  // on Windows the holder keeps even this test from reading
        EXPECT_EQ(ReadAll(dir / "held"), original);
        // Reopening in the holder's mode and closing at once shows that the release really freed
        // the file for the next round.
        File::Open(dir / "held", holdMode).Close();
    }
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// A folder, a pipe or a device is refused by every open and the create, at
// once (a pipe would keep a blocking open waiting for a writer or a reader),
// and is left as it was.
TEST(File, RefusesWhatIsNoRegularFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    std::vector<Case> cases = {{dir / "folder", "it is a folder, not a file"}};
#ifndef _WIN32
    // The pipe cases rest on this FIFO, so a failure here stops the test rather than running the
    // loop with a missing case.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    cases.push_back({dir / "pipe", "it is a pipe, not a file"});
    // /dev/null and NUL are the platforms' null devices, reached through a path that lies outside
    // the TempDir.
    cases.push_back({"/dev/null", "it is a device, not a file"});
#else
    cases.push_back({"NUL", "it is a device, not a file"});
#endif
    for (const Case& c : cases) {
        for (OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite}) {
            const FileError error = Caught([&] { File::Open(c.path, mode); });
            EXPECT_EQ(error.refusal(), fileio::Refusal::NotAFile) << error.what();
            EXPECT_TRUE(std::string(error.what()).ends_with(": " + c.reason)) << error.what();
        }
        const FileError error = Caught([&] { File::Create(c.path); });
        EXPECT_EQ(error.kind(), ErrorKind::Create);
        EXPECT_EQ(error.refusal(), fileio::Refusal::NotAFile) << error.what();
        EXPECT_TRUE(std::string(error.what()).ends_with(": " + c.reason)) << error.what();
    }
#ifndef _WIN32
    // The pipe must still be a FIFO, so the refused Create did not replace it with a regular file.
    EXPECT_EQ(std::filesystem::status(dir / "pipe").type(), std::filesystem::file_type::fifo);
#endif
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// A file under another name is the same file; another file is not.
TEST(File, KnowsItsOtherNames) {
    TempDir dir;
    WriteAll(dir / "data", Pattern(10, 6));
    // "other" has the same bytes as "data", so IsSameFileAs must compare identity and not
    // contents.
    WriteAll(dir / "other", Pattern(10, 6));
    std::filesystem::create_hard_link(dir / "data", dir / "second name");
    File file = File::Open(dir / "data", OpenMode::Read);
    EXPECT_TRUE(file.IsSameFileAs(dir / "data"));
    EXPECT_TRUE(file.IsSameFileAs(dir / "second name"));
    EXPECT_TRUE(file.IsSameFileAs(dir / "." / "data"));
    EXPECT_FALSE(file.IsSameFileAs(dir / "other"));
    // Missing paths and folders answer false rather than throwing.
    EXPECT_FALSE(file.IsSameFileAs(dir / "missing"));
    EXPECT_FALSE(file.IsSameFileAs(dir.path()));
    // The second name is held with the first.
    EXPECT_EQ(Caught([&] { File::Open(dir / "second name", OpenMode::Read); }).refusal(), fileio::Refusal::InUseHere);
    file.Close();
    // A closed File matches no path at all, not even the name it was opened under.
    EXPECT_FALSE(file.IsSameFileAs(dir / "data"));
    // The hard link's name is free again once the first name is closed.
    File::Open(dir / "second name", OpenMode::Read).Close();
}

// Readers share a file with each other, never with a holder for writing.
TEST(File, SharedReadsStandOnlyBesideEachOther) {
    TempDir dir;
    WriteAll(dir / "record", Pattern(10, 7));
    // Two shared readers coexist, and the second one still reads all 10 bytes.
    File first = File::OpenShared(dir / "record"), second = File::OpenShared(dir / "record");
    Bytes read(10);
    second.Read(read.data(), read.size());
    EXPECT_EQ(read, Pattern(10, 7));
    // A ReadWrite open is refused while any shared reader is open.
    EXPECT_EQ(Caught([&] { File::Open(dir / "record", OpenMode::ReadWrite); }).refusal(), fileio::Refusal::InUseHere);
    first.Close();
    second.Close();
    File writer = File::Open(dir / "record", OpenMode::ReadWrite);
    // The reverse also holds: a ReadWrite holder refuses any shared open.
    EXPECT_EQ(Caught([&] { File::OpenShared(dir / "record"); }).refusal(), fileio::Refusal::InUseHere);
    writer.Close();
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// An open file is known by the path the system gives it, and found among a
// folder's files by identity, under whatever name it was reached.
TEST(File, IsKnownByWhatTheSystemOpened) {
    TempDir dir;
    const auto folder = dir / "folder";
    std::filesystem::create_directories(folder / "sub");
    WriteAll(folder / "copy", Pattern(10, 8));
    WriteAll(dir / "outside", Pattern(10, 9));
    std::filesystem::create_hard_link(folder / "copy", dir / "hard link");
    // canonical resolves "..", doubled separators and symbolic links, so every way except the hard
    // link must yield this path.
    const auto real = std::filesystem::canonical(folder / "copy");
    std::vector<std::filesystem::path> ways = {folder / "sub" / ".." / "copy", dir / "hard link",
                                               std::filesystem::path(folder) += "//copy"};
#ifndef _WIN32  // symbolic links need a privilege there
    std::filesystem::create_symlink(folder / "copy", dir / "link");
    std::filesystem::create_directory_symlink(folder / "sub", dir / "to sub");
    ways.push_back(dir / "link");
    ways.push_back(dir / "to sub" / ".." / "copy");
#endif
    for (const auto& way : ways) {
        SCOPED_TRACE(way.string());
        File file = File::Open(way, OpenMode::Read);
        // A hard link is a name of its own, so the path the system reports for it need not be
        // folder/copy. For the link, only NameInFolder is checked.
        if (way != dir / "hard link") {
            EXPECT_EQ(file.OpenedPath(), real);
            EXPECT_EQ(fileio::OpenedPathOf(way), real);
        }
        // The folder is asked both with and without a trailing separator, and the file must be
        // found as "copy" either way.
        for (const auto& asked : {folder, std::filesystem::path(folder) += "/"}) {
            EXPECT_EQ(fileio::NameInFolder(file, asked).value_or("").filename(), "copy");
            EXPECT_EQ(fileio::NameInFolder(way, asked).value_or("").filename(), "copy");
        }
        // The file is not listed in the "sub" folder, even though one of the ways reached it
        // through "sub".
        EXPECT_FALSE(fileio::NameInFolder(file, dir / "folder" / "sub"));
        file.Close();
    }
    File outside = File::Open(dir / "outside", OpenMode::Read);
    EXPECT_FALSE(fileio::NameInFolder(outside, folder));
    outside.Close();
    // An unreadable or missing path gives an empty optional rather than an error.
    EXPECT_FALSE(fileio::NameInFolder(dir / "missing", folder));
    EXPECT_FALSE(fileio::OpenedPathOf(dir / "missing"));
}

TEST(File, ExistsOnlyForRegularFiles) {
    TempDir dir;
    // An empty regular file still exists, while a folder of the same kind of name does not count
    // as one.
    WriteAll(dir / "file", {});
    std::filesystem::create_directory(dir / "folder");
    EXPECT_TRUE(fileio::FileExists(dir / "file"));
    EXPECT_FALSE(fileio::FileExists(dir / "folder"));
    EXPECT_FALSE(fileio::FileExists(dir / "none"));
}

TEST(File, DirectoryPart) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/opening_plugin.rco", "/home/user/"},
        {"/opening_plugin.rco", "/"},
        {"dir/sub/file", "dir/sub/"},
        {"file", ""},
        {"/home/user/", "/home/user/"},
    };
    // The result keeps the trailing separator, a bare name gives an empty string, and a path that
    // already ends in a separator comes back whole.
    for (const auto& [path, directory] : cases) EXPECT_EQ(fileio::DirectoryPart(path), directory) << path;
}

// The seam's short write really writes all but the last byte.
TEST(File, SeamFaultsMoveOneByteLess) {
    TempDir dir;
    WriteAll(dir / "data", Bytes(8, 0xEE));
    {
        // The braces close the file and end the plan before the bytes are read back.
        FaultPlan plan(2, fileio::Fault::Short);
        File file = File::Open(dir / "data", OpenMode::Write);
        const FileError error = Caught([&] { file.Write("abcd", 4); });
        EXPECT_EQ(error.kind(), ErrorKind::Write);
        // Worked example: asking for 4 bytes with a short fault writes "abc", the message reports
        // 3, and the fourth byte keeps its 0xEE.
        EXPECT_NE(std::string(error.what()).find("(3 written)"), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadAll(dir / "data"), (Bytes{'a', 'b', 'c', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// An existing file is opened as it is, a missing one created empty; either
// is then cut or filled up to a size, and written in place.
TEST(File, OpenOrCreateNeverTruncates) {
    TempDir dir;
    const Bytes original = Pattern(100, 7);
    WriteAll(dir / "data", original);
    File file = File::OpenOrCreate(dir / "data");
    Bytes read(100);
    // Reading all 100 original bytes back shows that OpenOrCreate kept the existing contents.
    file.Read(read.data(), read.size());
    EXPECT_EQ(read, original);
    file.Seek(2);
    file.Write("xy", 2);
    // Worked example: "xy" overwrites bytes 2 and 3, and Truncate(10) then cuts the file to its
    // first 10 bytes.
    file.Truncate(10);
    file.Flush();
    file.Close();
    Bytes expected = Slice(original, 0, 10);
    Put(expected, 2, {'x', 'y'});
    EXPECT_EQ(ReadAll(dir / "data"), expected);

    File fresh = File::OpenOrCreate(dir / "new");
    EXPECT_EQ(fresh.Size(), 0u);
    // Truncate also grows a file: the empty new file becomes 5 zero bytes.
    fresh.Truncate(5);
    fresh.Close();
    EXPECT_EQ(ReadAll(dir / "new"), Bytes(5, 0));
    // A parent folder that does not exist makes the create step fail, reported as
    // ErrorKind::Create.
    EXPECT_EQ(Caught([&] { File::OpenOrCreate(dir / "no folder" / "file"); }).kind(), ErrorKind::Create);
}

// Flushes, closes and renames fail as every operation does: through the
// seam, with the file and the reason in the text. A failed close has closed
// the file all the same.
TEST(File, FlushCloseAndRenameReportTheirFailures) {
    TempDir dir;
    WriteAll(dir / "data", Pattern(10, 8));
    struct Case {
        fileio::Operation operation;
        ErrorKind kind;
        std::string text;
        std::function<void(File& file)> run;
    };
    const std::string shown = fileio::DisplayPath(dir / "data");
    const Case cases[] = {
        {fileio::Operation::Flush, ErrorKind::Flush, "Cannot flush \"" + shown + "\" to the disk: simulated failure",
         [](File& file) { file.Flush(); }},
        {fileio::Operation::Close, ErrorKind::Close, "Cannot close \"" + shown + "\": simulated failure",
         [](File& file) { file.Close(); }},
        {fileio::Operation::Truncate, ErrorKind::Truncate,
         "Cannot set the size of \"" + shown + "\" to 3 bytes: simulated failure", [](File& file) { file.Truncate(3); }},
        {fileio::Operation::Flush, ErrorKind::Flush,
         "Cannot flush the folder \"" + fileio::DisplayPath(dir.path()) + "\" to the disk: simulated failure",
         [&](File&) { fileio::FlushFolder(dir.path()); }},
        {fileio::Operation::Rename, ErrorKind::Rename,
         "Cannot rename \"" + shown + "\" to \"" + fileio::DisplayPath(dir / "other") + "\": simulated failure",
         [&](File&) { fileio::RenameNew(dir / "data", dir / "other"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        File file = File::Open(dir / "data", OpenMode::ReadWrite);
        // The hook fails only the case's own operation, so the Open just above it and the cleanup
        // run unharmed.
        fileio::SetFaultHook([&](const fileio::OperationInfo& info) {
            return info.operation == c.operation ? fileio::Fault::Fail : fileio::Fault::None;
        });
        const FileError error = Caught([&] { c.run(file); });
        // The hook is cleared at once, so the next case's Open and the checks after the loop run
        // without injected faults.
        fileio::SetFaultHook(nullptr);
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(std::string(error.what()), c.text);
        EXPECT_EQ(error.reason(), "simulated failure");
    }
    // The Close case failed, yet no file counts as open, so a failed close still released the
    // file.
    EXPECT_EQ(fileio::OpenFileCount(), 0);
    // Neither the failed Truncate(3) nor the failed rename changed the file, and "data" is still
    // there.
    EXPECT_EQ(ReadAll(dir / "data"), Pattern(10, 8));
    File::Open(dir / "data", OpenMode::ReadWrite).Close();
    fileio::FlushFolder(dir.path());
    // An empty path is accepted and stands for the working folder.
    fileio::FlushFolder("");  // the working folder
}

// A rename never replaces: a taken name is refused, and both files stay.
TEST(File, RenameNewKeepsWhatIsThere) {
    TempDir dir;
    WriteAll(dir / "a", Pattern(10, 9));
    WriteAll(dir / "b", Pattern(20, 10));
    const FileError error = Caught([&] { fileio::RenameNew(dir / "a", dir / "b"); });
    // The taken name gives Refusal::NameTaken, and both files keep their own sizes, 10 and 20
    // bytes.
    EXPECT_EQ(error.refusal(), fileio::Refusal::NameTaken);
    EXPECT_EQ(error.reason(), "a file of that name exists already");
    EXPECT_EQ(ReadAll(dir / "a"), Pattern(10, 9));
    EXPECT_EQ(ReadAll(dir / "b"), Pattern(20, 10));
    // Renaming to a free name moves the file, so only the new name remains.
    fileio::RenameNew(dir / "a", dir / "c");
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    EXPECT_EQ(ReadAll(dir / "c"), Pattern(10, 9));
}

// A position past the largest a file can have is refused before any call.
TEST(File, SeekPastTheLargestPositionIsRefused) {
    TempDir dir;
    WriteAll(dir / "data", Pattern(4, 11));
    File file = File::Open(dir / "data", OpenMode::Read);
    // 1 << 63 is one more than the largest value a signed 64-bit position can hold, so Seek
    // refuses it as out of reach.
    const FileError error = Caught([&] { file.Seek(std::uint64_t{1} << 63); });
    EXPECT_EQ(error.kind(), ErrorKind::Seek);
    EXPECT_EQ(error.reason(), "no file reaches that far");
}

}  // namespace
