// quirnel-cli as a script runs it: the built program on small files in a
// folder of their own, its exit status, what it prints and what it leaves.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "backups/Backups.h"
#include "backups/BackupsFolder.h"
#include "menutext/LanguageProfile.h"
#include "support/TestSupport.h"

namespace clitest {

using namespace testsupport;
using menutext::Language;

inline const menutext::LanguageProfile& English() { return menutext::ProfileFor(Language::English); }
inline const menutext::LanguageProfile& German() { return menutext::ProfileFor(Language::German); }

inline ProgramRun Cli(const std::vector<std::string>& args) { return RunTestProgramCapturing("quirnel-cli", args); }

inline std::string P(const std::filesystem::path& path) { return fileio::DisplayPath(path); }
// As a sentence names a file: in quotes.
inline std::string Q(const std::filesystem::path& path) { return fileio::Quoted(path); }

// Each test keeps its backups in a folder of its own: on Linux the program
// finds it, as the window does, under XDG_DATA_HOME.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef _WIN32
        setenv("XDG_DATA_HOME", (dir / "data").string().c_str(), 1);
#endif
        backupsFolder = backups::BackupsFolder();
        RemoveOwnBackups();
    }
    // On Windows the folder is the user's own: the copies of this test's
    // files (whose folder's name a later run may give again) go with it.
    void TearDown() override { RemoveOwnBackups(); }
    void RemoveOwnBackups() {
        std::vector<std::filesystem::path> copies = std::exchange(copiesWithoutRecord, {});
        for (const backups::BackupEntry& entry : backups::ListAllBackups(backupsFolder))
            if (entry.record && fileio::DisplayPath(entry.record->origin).rfind(fileio::DisplayPath(dir.path()), 0) == 0)
                copies.push_back(entry.path);
        for (const std::filesystem::path& copy : copies)
            for (const std::filesystem::path& file : {copy, backups::RecordPath(copy)}) {
                std::error_code error;
                std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, error);
                std::filesystem::remove(file, error);
            }
    }
    // Copies a test has made of unknown origin or with a damaged record:
    // removed at its end as well.
    std::vector<std::filesystem::path> copiesWithoutRecord;
    // The copies this test's files left in the backups folder.
    std::vector<backups::BackupEntry> BackupsOf(const std::filesystem::path& file) {
        std::vector<backups::BackupEntry> own;
        for (const backups::BackupEntry& entry : backups::ListBackups(backupsFolder, file.filename()))
            if (entry.record && fileio::IsSameFolder(fileio::FolderOf(entry.record->origin), fileio::FolderOf(file)))
                own.push_back(entry);
        return own;
    }
    TempDir dir;
    std::filesystem::path backupsFolder;
};

}  // namespace clitest
