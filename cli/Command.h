// One command of quirnel-cli: its name, its help, the arguments it takes and
// what it runs. A new command is a file that defines one of these and a row
// in the table of Commands.cpp.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// A usage error: exit status 2, with the command's usage line.
struct UsageFault {
    std::string what;
};

// A refusal in the program's own words, nothing written: exit status 1.
struct Refusal {
    std::string text;
};

// The arguments after the command: its files in order, its options.
struct Arguments {
    std::vector<std::filesystem::path> files;
    std::map<std::string, std::vector<std::filesystem::path>> options;  // "--slot" -> its values
    bool Has(const std::string& name) const { return options.count(name) > 0; }
    // The option's one value; none when it is not given.
    std::optional<std::filesystem::path> One(const std::string& name) const;
    // Every value of an option that may be given more than once.
    std::vector<std::filesystem::path> All(const std::string& name) const;
};

struct Command {
    const char* name;
    const char* synopsis;     // "captions FILE --edition en|de [--long] [--json]"
    const char* description;  // what it does, lines indented by six spaces
    const char* example;      // one invocation, the program's name first
    std::size_t files;        // how many files it takes
    std::vector<std::string> flags, valued, repeated;  // options without a value, with one, with one each time
    int (*run)(const Arguments& arguments);
};

// Command-line text as UTF-8.
std::string Text(const std::filesystem::path& arg);

// The arguments after the command's name, as the command takes them: an
// option's value after it or after "=" ("--edition=en"). Throws UsageFault.
Arguments Parse(const std::vector<std::filesystem::path>& args, const Command& command);

// Whether -h or --help is among the options (not taken as an option's value).
bool AsksForHelp(const std::vector<std::filesystem::path>& args, const Command* command);

}  // namespace cli
