// Every action of the core on files, each on a small folder of synthetic
// files it sets up itself: what the fault-injection tests fail at each file
// operation, and what a separate program (StopAt) stops at each.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace testsupport {

struct Outcome {
    std::vector<std::string> lines;  // log lines, or the delivered slots
    bool failed = false;             // an error was reported
    std::string error;               // its text
};

struct Action {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> setUp;
    std::function<void(const std::filesystem::path& dir, Outcome& outcome)> run;
    const char* success = nullptr;  // the last line of a run that succeeded, if it logs one
};

// The backups folder of an action's folder.
std::filesystem::path BackupsOf(const std::filesystem::path& dir);

// A log line without the run's own folder and the times in the copies' names.
std::string WithoutFolder(std::string line, const std::filesystem::path& dir);

const std::vector<Action>& Actions();

// The exit code of StopAt when it stopped an action as asked.
inline constexpr int StoppedExitCode = 86;
const Action& ActionNamed(const std::string& name);

}  // namespace testsupport
