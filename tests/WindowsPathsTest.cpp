// What only Windows does with a path: wide paths, which a narrow string would
// pass through the ANSI code page; drive letters and both separators; and
// paths longer than MAX_PATH.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "WindowsPathText.h"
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

}  // namespace
