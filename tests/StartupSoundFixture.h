// A folder of its own for each test of the cold-boot sound, with the log the
// actions write to and the answers to their question.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

namespace startsoundtest {

using namespace testsupport;
using namespace startsound;

struct SoundTest : ::testing::Test {
    TempDir dir;
    std::vector<std::string> lines;
    Log log = [this](const std::string& line) { lines.push_back(line); };
    std::filesystem::path opening = dir / "opening_plugin.rco";
    std::filesystem::path vag = dir / "new.vag";
    std::filesystem::path backups = dir / "Backups";
    std::string Shown(const std::filesystem::path& path) { return fileio::DisplayPath(path); }

    // Answers every question with answer, and keeps what it was asked about.
    std::vector<OpeningCheck> asked;
    Confirm Answer(bool answer) {
        return [this, answer](const OpeningCheck& check) {
            asked.push_back(check);
            return answer;
        };
    }
    Confirm never = [this](const OpeningCheck& check) {
        asked.push_back(check);
        ADD_FAILURE() << "asked about an opening file as expected";
        return false;
    };

    void TearDown() override { EXPECT_EQ(fileio::OpenFileCount(), 0); }
};

}  // namespace startsoundtest
