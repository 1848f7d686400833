// The commands of quirnel-cli, on the core alone.
#pragma once

#include <filesystem>
#include <vector>

namespace cli {

// Exit statuses.
enum Status { Done = 0, Refused = 1, UsageError = 2, FileFailed = 3 };

// Runs the command the arguments (the program's name left out) name;
// results and log lines go to stdout, messages to stderr. Never reads stdin.
int Run(const std::vector<std::filesystem::path>& args);

}  // namespace cli
