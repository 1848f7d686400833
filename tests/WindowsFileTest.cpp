// What only Windows does: share modes, where another program's handle and
// ours exclude each other; wide paths, which a narrow string would pass
// through the ANSI code page; drive letters and both separators; and 64-bit
// positions in a sparse file.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>

#include "backups/Backups.h"
#include "fileio/File.h"
#include "menutext/MenuFile.h"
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

// The path as UTF-8, converted by the system rather than by the file layer.
std::string SystemUtf8(const path& file) {
    const std::wstring& text = file.native();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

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

struct WidePaths : ::testing::Test {
    TempDir dir;
    // Outside every ANSI code page at once: Latin and Japanese.
    path folder = dir / path(u8"Quirnel é 日本");
    std::vector<std::string> lines;
    startsound::Log log = [this](const std::string& line) { lines.push_back(line); };

    void SetUp() override { std::filesystem::create_directory(folder); }
    void TearDown() override {
        EXPECT_EQ(fileio::OpenFileCount(), 0);
        // Nothing went to a folder of a name mangled on its way.
        std::vector<path> entries;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) entries.push_back(entry.path());
        EXPECT_EQ(entries, std::vector<path>{folder});
    }
};

TEST_F(WidePaths, MenuFileLoadsAndPatches) {
    using namespace menutext;
    const LanguageProfile& profile = ProfileFor(Language::German);
    const MenuFixture fixture = FullMenuFile(profile);
    const path menu = folder / "topmenu_plugin.rco";
    WriteAll(menu, fixture.bytes);
    std::array<std::string, 20> loaded;
    const MenuSnapshot strings =
        LoadMenuFile(menu, profile, [&](int slot, const std::string& text) { loaded[slot - 1] = text; }).strings;
    EXPECT_EQ(loaded, fixture.texts);

    std::array<std::string, 20> edited;
    for (int n = 0; n < 20; ++n) edited[n] = std::string(1, static_cast<char>('a' + n));
    const std::array<int, 20> limits = LimitsOf(profile);
    PatchMenuFile(menu, profile, edited, limits, strings, folder / "Backups");
    LoadMenuFile(menu, profile, [&](int slot, const std::string& text) { loaded[slot - 1] = text; });
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(loaded[n], edited[n] + std::string(static_cast<std::size_t>(limits[n] - 1), ' ')) << n + 1;
    EXPECT_EQ(ReadAll(menu).size(), fixture.bytes.size());
}

// The sound goes out to ColdBoot.vag beside the file and back in from a VAG
// file with a wide name of its own; every path in the log is UTF-8.
TEST_F(WidePaths, SoundExtractsAndInserts) {
    using namespace startsound;
    const path opening = folder / "opening_plugin.rco";
    const path vag = folder / path(u8"Töne 日本.vag");
    const Bytes original = OpeningFile(4);
    WriteAll(opening, original);
    const std::string shownFolder = SystemUtf8(folder);
    ASSERT_NE(shownFolder.find("Quirnel \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"), std::string::npos);

    EXPECT_EQ(ExtractStartupSound(opening, log, folder / "Backups"), ExtractOutcome::Extracted);
    EXPECT_EQ(ReadAll(folder / "ColdBoot.vag"), Slice(original, SoundStart, SoundLength));
    EXPECT_EQ(lines, (std::vector<std::string>{"Opening File: " + shownFolder + "\\opening_plugin.rco",
                                               "Extracting File: ColdBoot.vag",
                                               "ColdBoot.vag has been extracted to " + shownFolder + "\\"}));

    lines.clear();
    const Bytes sound = VagSound(SoundLength - 16, 5);
    WriteAll(vag, sound);
    EXPECT_EQ(InsertStartupSound(opening, vag, log, nullptr, folder / "Backups"), InsertOutcome::Inserted);
    const std::string shownVag = shownFolder + "\\T\xC3\xB6ne \xE6\x97\xA5\xE6\x9C\xAC.vag";
    EXPECT_EQ(lines, (std::vector<std::string>{"Opening File: " + shownFolder + "\\opening_plugin.rco",
                                               "Checking Filesize of " + shownVag,
                                               shownVag + " is <= the original\r\nPadding begins...",
                                               "Padding done! Added 16 Byte",
                                               "The VAG file as it was before the padding is kept as " +
                                                   SystemUtf8(backups::ListBackups(folder / "Backups", vag.filename())
                                                                  .at(0)
                                                                  .path),
                                               "Inserting into opening_plugin.rco...",
                                               "Patching the fileheader now...", "All done!"}));
    Bytes filled = sound;
    filled.resize(SoundLength, 0);
    EXPECT_EQ(ReadAll(vag), filled);
    EXPECT_EQ(Slice(ReadAll(opening), SecondSoundStart + SoundNameOffset + 16, 100),
              Slice(filled, SoundNameOffset + 16, 100));
}

// Error messages name a wide path in UTF-8 too, and a name that no UTF-8 can
// hold (an unpaired surrogate) still gives a message.
TEST_F(WidePaths, ErrorMessagesShowThePath) {
    const path missing = folder / path(u"Töne.vag");
    const std::string text = Caught([&] { File::Open(missing, OpenMode::ReadWrite); }).what();
    EXPECT_EQ(text.rfind("Cannot open \"" + SystemUtf8(folder) + "\\T\xC3\xB6ne.vag\" for reading and writing: ", 0),
              0u)
        << text;

    const path unpaired = folder / path(std::wstring{L'a', wchar_t{0xD800}, L'b'});
    EXPECT_EQ(fileio::DisplayPath(unpaired), SystemUtf8(folder) + "\\a\xEF\xBF\xBD" "b");
    EXPECT_THROW(File::Open(unpaired, OpenMode::Read), FileError);
}

TEST(WindowsDirectoryPart, DrivesAndBothSeparators) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\dir\\file", L"C:\\dir\\"},
        {L"C:/dir/file", L"C:/dir/"},
        {L"C:\\dir/sub\\file", L"C:\\dir/sub\\"},
        {L"C:\\file", L"C:\\"},
        {L"C:file", L"C:"},
        {L"file", L""},
        {L"\\\\server\\share\\file", L"\\\\server\\share\\"},
        {L"C:\\dir\\file:stream", L"C:\\dir\\"},
        {L"file:stream", L""},
    };
    for (const auto& [file, directory] : cases)
        EXPECT_EQ(fileio::DirectoryPart(file).native(), directory) << fileio::DisplayPath(file);
}

// Restores the working folder, which the drive-relative and bare names below
// are resolved against.
class WorkingFolder {
public:
    explicit WorkingFolder(const path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }

private:
    path saved_;
};

// However the opening file is named, ColdBoot.vag lands in its folder, and
// the last log line shows the directory part as it was written, with
// Windows' separators (a slash written shows as a backslash).
TEST(WindowsDirectoryPart, ExtractionWritesBesideTheFileAndLogsItsFolder) {
    using namespace startsound;
    TempDir dir;
    const Bytes original = Pattern(OpeningFileSize, 6);
    WriteAll(dir / "opening_plugin.rco", original);
    const path drive = dir.path().root_name();
    ASSERT_EQ(drive.native().size(), 2u) << fileio::DisplayPath(dir.path());

    struct Case {
        path opening;
        std::string shownFolder;
    };
    const Case cases[] = {
        {dir / "opening_plugin.rco", SystemUtf8(dir.path()) + "\\"},
        {path(dir.path().generic_wstring() + L"/opening_plugin.rco"), SystemUtf8(dir.path()) + "\\"},
        {path(drive.native() + L"opening_plugin.rco"), SystemUtf8(drive)},
        {path("opening_plugin.rco"), ""},
    };
    {
        WorkingFolder inside(dir.path());
        for (const Case& c : cases) {
            SCOPED_TRACE(fileio::DisplayPath(c.opening));
            std::filesystem::remove(dir / "ColdBoot.vag");
            std::vector<std::string> lines;
            EXPECT_EQ(ExtractStartupSound(c.opening, [&](const std::string& line) { lines.push_back(line); },
                                          dir / "Backups"),
                      ExtractOutcome::Extracted);
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[2], "ColdBoot.vag has been extracted to " + c.shownFolder);
            EXPECT_EQ(ReadAll(dir / "ColdBoot.vag"), Slice(original, SoundStart, SoundLength));
        }
    }
    EXPECT_EQ(Snapshot(dir.path()).size(), 2u);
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

// Removes a folder and all in it, through a path in the system's long form
// (std::filesystem cannot reach past MAX_PATH here).
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(folder + L"\\" + name);
            else
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// Paths longer than MAX_PATH (260 characters) reach the system in its long
// form ("\\?\..."): a file there is created, opened, and extracted beside;
// the messages show the path as it was given. A path given in the long form
// already is taken as it is.
TEST(WindowsLongPaths, FilesPastMaxPathWork) {
    TempDir dir;
    std::wstring folder = dir.path().native();
    for (int level = 0; level < 5; ++level) {
        folder += L"\\" + std::wstring(60, L'q') + std::to_wstring(level);
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << GetLastError();
    }
    const path opening = folder + L"\\opening_plugin.rco", vag = folder + L"\\ColdBoot.vag";
    ASSERT_GT(opening.native().size(), 300u);
    const Bytes original = OpeningFile(31), earlier = Pattern(77, 32);
    for (const auto& [file, bytes] : {std::pair{opening, original}, std::pair{vag, earlier}}) {
        File created = File::Create(file);
        created.Write(bytes.data(), bytes.size());
        created.Flush();
        created.Close();
    }
    EXPECT_TRUE(fileio::FileExists(opening));

    std::vector<std::string> lines;
    EXPECT_EQ(startsound::ExtractStartupSound(opening, [&](const std::string& line) { lines.push_back(line); },
                                              dir / "Backups"),
              startsound::ExtractOutcome::Extracted);
    File extracted = File::Open(path(L"\\\\?\\" + vag.native()), OpenMode::Read);
    Bytes sound(startsound::SoundLength);
    extracted.Read(sound.data(), sound.size());
    EXPECT_EQ(extracted.Size(), startsound::SoundLength);
    extracted.Close();
    EXPECT_EQ(sound, Slice(original, startsound::SoundStart, startsound::SoundLength));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "ColdBoot.vag has been extracted to " + SystemUtf8(folder) + "\\");
    const auto kept = backups::ListBackups(dir / "Backups", "ColdBoot.vag");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(kept[0].path), earlier);

    const path missing = folder + L"\\missing.rco";
    const std::string text = Caught([&] { File::Open(missing, OpenMode::Read); }).what();
    EXPECT_EQ(text.rfind("Cannot open \"" + SystemUtf8(missing) + "\" for reading: ", 0), 0u) << text;
    EXPECT_EQ(fileio::OpenFileCount(), 0);
    RemoveTree(L"\\\\?\\" + dir.path().native() + L"\\" + std::wstring(60, L'q') + L"0");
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
