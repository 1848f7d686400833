// The arguments after a command's name, as the command takes them.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandFaults.h"

namespace cli {

struct Command;

// A command's files in order, its options.
struct Arguments {
    std::vector<std::filesystem::path> files;
    std::map<std::string, std::vector<std::filesystem::path>> options;  // "--slot" -> its values
    bool Has(const std::string& name) const { return options.count(name) > 0; }
    // The option's one value; none when it is not given, or given without one.
    std::optional<std::filesystem::path> One(const std::string& name) const;
    // Every value of an option that may be given more than once.
    std::vector<std::filesystem::path> All(const std::string& name) const;
};

// Command-line text as UTF-8.
std::string Text(const std::filesystem::path& arg);

// The arguments after the command's name (args[0]), as the command takes
// them: an option's value after it or after "=" ("--edition=en"); an
// optional value after "=", or after it when that is a number. Throws
// UsageFault.
Arguments Parse(const std::vector<std::filesystem::path>& args, const Command& command);

// Whether -h or --help is among the options (not taken as an option's
// value); from args[1] on when a command is named, else from args[0].
bool AsksForHelp(const std::vector<std::filesystem::path>& args, const Command* command);

}  // namespace cli
