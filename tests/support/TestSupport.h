// Fixtures and the fault-injection harness shared by the core's tests. Every
// fixture is built here from synthetic bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/File.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"

namespace testsupport {

using Bytes = std::vector<unsigned char>;

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return root_ / name; }

private:
    std::filesystem::path root_;
};

// Removes a folder with everything in it, read-only files too (Windows
// refuses to remove those). Quiet when it is not there.
void RemoveTree(const std::filesystem::path& folder);

Bytes ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const Bytes& bytes);
// Deterministic bytes that differ from position to position and from seed to seed.
Bytes Pattern(std::size_t size, unsigned seed);
// The text as stored in the menu file: UTF-16LE units and a 0 unit.
Bytes Utf16Field(const std::u16string& text);
void Put(Bytes& bytes, std::size_t offset, const Bytes& part);
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size);

// The FileError that action throws; a test failure when it throws none.
template <typename Action>
fileio::FileError Caught(Action action) {
    try {
        action();
    } catch (const fileio::FileError& error) {
        return error;
    }
    ADD_FAILURE() << "no FileError thrown";
    return fileio::FileError(fileio::ErrorKind::Open, "", "");
}

// A synthetic topmenu_plugin.rco: pattern bytes, with at each slot of the
// profile a string of exactly its limit in characters, all units 1 to 255.
struct MenuFixture {
    Bytes bytes;
    std::array<std::string, 20> texts;  // the strings as the program holds them
};
inline constexpr std::size_t MenuFileSize = 25000;
MenuFixture FullMenuFile(const menutext::LanguageProfile& profile);
// The twenty limits of a profile, slot 1 first, as the window gives them.
std::array<int, 20> LimitsOf(const menutext::LanguageProfile& profile);

// The strings of the file at path as a load under profile would find them:
// what a patch of a file that was not loaded first expects.
menutext::MenuSnapshot AsLoaded(const std::filesystem::path& path, const menutext::LanguageProfile& profile);

// Twenty edited texts of 0 to 3 characters, each within every slot's limit.
std::array<std::string, 20> EditedTexts();

// A menu field as a patch writes it: the text padded with spaces to the
// limit, each character as two bytes, and no terminator.
Bytes PatchedField(const std::string& text, int limit);

// The opening file after an insertion of sound: both copies, each with its name block.
Bytes InsertedOpening(Bytes opening, const Bytes& sound);

// A VAG sound file of size bytes (at least 48): a VAG header, then pattern bytes.
Bytes VagSound(std::size_t size, unsigned seed);
// An opening_plugin.rco of size bytes: pattern bytes, and "VAGp" at the start
// of each copy of the sound that fits.
Bytes OpeningFile(unsigned seed, std::size_t size = 254344);

// An Ogg page of one packet of up to 254 bytes, its CRC right; flags 0x02
// begin the stream, 0x04 end it.
Bytes OggPage(unsigned char flags, std::uint64_t granule, std::uint32_t sequence, const Bytes& packet,
              std::uint32_t serial = 0x1234);
// The start of a Vorbis identification packet, up to its rate and 3 bytes
// more: as much of it as the header readers look at.
Bytes VorbisIdentification(std::uint32_t rate);

// Everything the file layer was asked to do, in order; optionally one
// operation, counted from 1, fails or falls short.
class FaultPlan {
public:
    struct Step {
        fileio::Operation operation;
        std::filesystem::path path;
        std::uint64_t offset;
        Bytes data;        // writes only
        std::size_t size;
        std::size_t progress;  // what progress() said just before the step
        std::filesystem::path newPath;  // renames only
    };
    explicit FaultPlan(std::size_t failAt = 0, fileio::Fault fault = fileio::Fault::Fail);
    ~FaultPlan();
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;
    const std::vector<Step>& steps() const { return steps_; }
    // Optional: how far the action has got (lines logged, slots delivered).
    std::function<std::size_t()> progress;

private:
    std::vector<Step> steps_;
};

// The files of a folder, by name, without those of its subfolders. Replay
// applies the creates, writes, truncations and renames of steps on files in
// root to it, up to and including step failAt (all when 0), the failing step as the
// fault leaves it: what the disk must show afterwards.
using Folder = std::map<std::string, Bytes>;
Folder Snapshot(const std::filesystem::path& folder);
Folder Replay(Folder folder, const std::vector<FaultPlan::Step>& steps, std::size_t failAt, fileio::Fault fault,
              const std::filesystem::path& root);

// Runs the program of that name (without ".exe") from the folder of the
// running test program, with args, and waits for it: its exit code, or -1
// when it could not be started or did not exit by itself.
int RunTestProgram(const std::string& name, const std::vector<std::string>& args);

// RunTestProgram, with what the program wrote to its standard output and
// error, and nothing to read on its standard input.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};
ProgramRun RunTestProgramCapturing(const std::string& name, const std::vector<std::string>& args);

// The names of the files in a backups folder, none when it does not exist;
// CopyNames leaves the copies' records out.
std::vector<std::string> BackupNames(const std::filesystem::path& folder);
std::vector<std::string> CopyNames(const std::filesystem::path& folder);

}  // namespace testsupport
