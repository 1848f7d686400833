// What only Windows does with a file: share modes, where another program's
// handle and ours exclude each other; its identity, its type and the
// system's error texts; 64-bit positions in a sparse file; and hidden
// files replaced in place.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>

#include "WindowsPathText.h"
#include "backups/Backups.h"
#include "fileio/File.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

using namespace testsupport;
using fileio::File;
using fileio::FileError;
using fileio::OpenMode;
using std::filesystem::path;

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle of another program, opened straight through the system.
class OtherHandle {
public:
    OtherHandle(const path& file, DWORD access, DWORD share)
        : handle_(CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : 0) {}
    ~OtherHandle() { Close(); }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD error() const { return error_; }
    void Close() {
        if (IsOpen()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
    DWORD error_;
};

bool SaysInUse(const FileError& error) {
    return std::string(error.what()).find("in use by another program") != std::string::npos;
}

// Another program's handle, however generous its own share mode, refuses
// every open and the create, and the file keeps its bytes.
TEST(WindowsSharing, AnotherProgramsHandleRefusesEveryOpenAndTheCreate) {
    struct Holder {
        const char* name;
        DWORD access;
        DWORD share;
    };
    const Holder holders[] = {
        {"reader sharing nothing", GENERIC_READ, 0},
        {"reader sharing everything", GENERIC_READ, ShareAll},
        {"writer sharing reads", GENERIC_WRITE, FILE_SHARE_READ},
    };
    TempDir dir;
    const Bytes original = Pattern(300, 1);
    WriteAll(dir / "held", original);
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        OtherHandle other(dir / "held", holder.access, holder.share);
        ASSERT_TRUE(other.IsOpen()) << other.error();
        for (OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite}) {
            const FileError error = Caught([&] { File::Open(dir / "held", mode); });
            EXPECT_EQ(error.kind(), fileio::ErrorKind::Open);
            EXPECT_TRUE(SaysInUse(error)) << error.what();
        }
        const FileError error = Caught([&] { File::Create(dir / "held"); });
        EXPECT_EQ(error.kind(), fileio::ErrorKind::Create);
        EXPECT_TRUE(SaysInUse(error)) << error.what();
        other.Close();
        EXPECT_EQ(ReadAll(dir / "held"), original);
        File::Open(dir / "held", OpenMode::ReadWrite).Close();
    }
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// While the program holds a file, no other program can read, write or
// delete it; afterwards all of them can.
TEST(WindowsSharing, HeldFileIsClosedToOtherPrograms) {
    TempDir dir;
    WriteAll(dir / "held", Pattern(50, 2));
    const std::function<File()> holds[] = {
        [&] { return File::Open(dir / "held", OpenMode::Read); },
        [&] { return File::Open(dir / "held", OpenMode::Write); },
        [&] { return File::Open(dir / "held", OpenMode::ReadWrite); },
        [&] { return File::Create(dir / "held"); },
    };
    for (const auto& hold : holds) {
        File file = hold();
        for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
            OtherHandle other(dir / "held", access, ShareAll);
            EXPECT_FALSE(other.IsOpen());
            EXPECT_EQ(other.error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
        EXPECT_FALSE(DeleteFileW((dir / "held").c_str()));
        file.Close();
        EXPECT_TRUE(OtherHandle(dir / "held", GENERIC_READ | GENERIC_WRITE, 0).IsOpen());
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "held"));
}

// Names that differ only in case are one name on Windows: "coldboot.VAG" as the
// opening file is the file the extraction would create, and is left alone.
TEST(WindowsSharing, ExtractionCannotReplaceItsOwnInputUnderAnotherCase) {
    TempDir dir;
    const Bytes original = Pattern(startsound::OpeningFileSize, 3);
    WriteAll(dir / "coldboot.VAG", original);
    std::vector<std::string> lines;
    const startsound::Log log = [&](const std::string& line) { lines.push_back(line); };
    EXPECT_THROW(startsound::ExtractStartupSound(dir / "coldboot.VAG", log, dir / "Backups"), startsound::RefusedError);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(ReadAll(dir / "coldboot.VAG"), original);
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// This program's own hold is told from another program's, under any case of
// the name.
TEST(WindowsSharing, OwnHoldIsToldApart) {
    TempDir dir;
    WriteAll(dir / "held.vag", Pattern(60, 4));
    File file = File::Open(dir / "held.vag", OpenMode::Read);
    for (const path& name : {dir / "held.vag", dir / "HELD.vag"}) {
        const FileError error = Caught([&] { File::Open(name, OpenMode::ReadWrite); });
        EXPECT_EQ(error.refusal(), fileio::Refusal::InUseHere) << error.what();
        EXPECT_TRUE(std::string(error.what()).ends_with(": the file is already open in this program")) << error.what();
        EXPECT_TRUE(file.IsSameFileAs(name));
    }
    file.Close();
    OtherHandle other(dir / "held.vag", GENERIC_READ, 0);
    ASSERT_TRUE(other.IsOpen());
    EXPECT_EQ(Caught([&] { File::Open(dir / "held.vag", OpenMode::Read); }).refusal(),
              fileio::Refusal::InUseElsewhere);
}

// A file is known by its volume and file index and by its handle's final
// path, under any case and either separator: the path comes without "\\?\",
// a hard link elsewhere is found in the folder, and a copy reached so is
// refused. A reader's share mode lets other readers in, never a writer.
TEST(WindowsIdentity, AFileIsWhatTheSystemOpened) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Backups");
    WriteAll(dir / "Backups" / "copy.rco", Pattern(40, 5));
    CreateHardLinkW((dir / "hard.rco").c_str(), (dir / "Backups" / "copy.rco").c_str(), nullptr);
    const path upper = path(dir.path()) += L"\\BACKUPS/COPY.RCO";
    File file = File::Open(upper, OpenMode::Read);
    const path opened = file.OpenedPath();
    EXPECT_FALSE(opened.native().starts_with(L"\\\\?\\")) << SystemUtf8(opened);
    EXPECT_TRUE(fileio::SamePathText(opened, dir / "Backups" / "copy.rco")) << SystemUtf8(opened);
    EXPECT_EQ(fileio::NameInFolder(file, path(dir.path()) += L"\\backups\\").value_or(L"").filename(), L"copy.rco");
    file.Close();
    EXPECT_EQ(fileio::NameInFolder(dir / "hard.rco", dir / "Backups").value_or(L"").filename(), L"copy.rco");
    EXPECT_TRUE(backups::WhyNotToChange(dir / "hard.rco", dir / "Backups"));

    OtherHandle reader(dir / "hard.rco", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.IsOpen());
    File::OpenShared(dir / "hard.rco").Close();
    EXPECT_EQ(Caught([&] { File::Open(dir / "hard.rco", OpenMode::ReadWrite); }).refusal(),
              fileio::Refusal::InUseElsewhere);
    reader.Close();
    OtherHandle writer(dir / "hard.rco", GENERIC_WRITE, 0);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_EQ(Caught([&] { File::OpenShared(dir / "hard.rco"); }).refusal(), fileio::Refusal::InUseElsewhere);
    writer.Close();
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// A named pipe, opened as a file, is refused at once: one with a free end
// once it is open, one without by the system's answer.
TEST(WindowsTypes, NamedPipeIsRefused) {
    const path pipe = L"\\\\.\\pipe\\quirnel-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64, 64,
                                           0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite}) {
        const FileError error = Caught([&] { File::Open(pipe, mode); });
        EXPECT_EQ(error.refusal(), fileio::Refusal::NotAFile) << error.what();
        EXPECT_TRUE(std::string(error.what()).ends_with(": it is a pipe, not a file")) << error.what();
        DisconnectNamedPipe(server);
    }
    CloseHandle(server);
    EXPECT_EQ(fileio::OpenFileCount(), 0);
}

// The system's own text, without the period and line end it comes with.
TEST(WindowsErrors, SystemTextsEndWithoutPeriod) {
    TempDir dir;
    for (const path& missing : {dir / "missing", dir / "no folder" / "file"}) {
        const std::string text = Caught([&] { File::Open(missing, OpenMode::Read); }).what();
        const std::string prefix = "Cannot open \"" + SystemUtf8(missing) + "\" for reading: ";
        ASSERT_EQ(text.substr(0, prefix.size()), prefix);
        const std::string reason = text.substr(prefix.size());
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find("system error"), std::string::npos) << reason;
        EXPECT_EQ(std::string(".\r\n ").find(reason.back()), std::string::npos) << reason;
    }
}

// A file marked sparse grows past 4 GiB without using the disk, on NTFS as
// under Wine.
void MakeSparse(const path& file, std::uint64_t size) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    EXPECT_TRUE(DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    EXPECT_TRUE(SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle));
    CloseHandle(handle);
}

// Positions and sizes past 4 GiB are used whole; cut to 32 bits they would
// land near the start of the file.
TEST(WindowsLargeFile, SeeksReadsWritesAndSizesPastFourGiB) {
    TempDir dir;
    const std::uint64_t fourGiB = std::uint64_t{1} << 32;
    MakeSparse(dir / "large", fourGiB + 8);
    File file = File::Open(dir / "large", OpenMode::ReadWrite);
    EXPECT_EQ(file.Size(), fourGiB + 8);
    file.Seek(fourGiB + 2);
    file.Write("abc", 3);
    file.Seek(fourGiB);
    char tail[16] = {};
    EXPECT_EQ(file.ReadUpTo(tail, sizeof tail), 8u);
    EXPECT_EQ(std::string(tail, 8), std::string("\0\0abc\0\0\0", 8));
    file.Seek(0);
    char head[8];
    file.Read(head, sizeof head);
    EXPECT_EQ(std::string(head, 8), std::string(8, '\0'));
    file.Close();
    EXPECT_EQ(std::filesystem::file_size(dir / "large"), fourGiB + 8);
}

// A hidden, system ColdBoot.vag is replaced in place, and stays so: a file
// created anew with normal attributes would be refused ("Access is denied").
TEST(WindowsAttributes, HiddenColdBootVagIsReplacedAndStaysHidden) {
    TempDir dir;
    const Bytes original = OpeningFile(33), earlier = Pattern(300, 34);
    WriteAll(dir / "opening_plugin.rco", original);
    WriteAll(dir / "ColdBoot.vag", earlier);
    const DWORD hidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW((dir / "ColdBoot.vag").c_str(), hidden));

    std::vector<std::string> lines;
    EXPECT_EQ(startsound::ExtractStartupSound(dir / "opening_plugin.rco",
                                              [&](const std::string& line) { lines.push_back(line); }, dir / "Backups"),
              startsound::ExtractOutcome::Extracted);
    EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Slice(original, startsound::SoundStart, startsound::SoundLength));
    EXPECT_EQ(GetFileAttributesW((dir / "ColdBoot.vag").c_str()) & hidden, hidden);
    ASSERT_EQ(lines.size(), 4u);
    const auto kept = backups::ListBackups(dir / "Backups", "ColdBoot.vag");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(kept[0].path), earlier);

    // File::Create replaces it the same way.
    File::Create(dir / "ColdBoot.vag").Close();
    EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Bytes{});
    EXPECT_EQ(GetFileAttributesW((dir / "ColdBoot.vag").c_str()) & hidden, hidden);
    SetFileAttributesW((dir / "ColdBoot.vag").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
