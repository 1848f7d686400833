// One command of quirnel-cli: its name, its help, the arguments it takes and
// what it runs. A new command is a file that defines one of these and a row
// in the table of Commands.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CommandFaults.h"

namespace cli {

struct Command {
    const char* name;
    const char* synopsis;     // "captions FILE --edition en|de [--long] [--json]"
    const char* description;  // what it does, lines indented by six spaces
    const char* example;      // an invocation, the program's name first; more, one a line
    std::size_t files;        // how many files it takes
    std::vector<std::string> flags, valued, repeated;  // options without a value, with one, with one each time
    int (*run)(const Arguments& arguments);
    // Options whose value may be left out: it follows "=", or is the next
    // argument when that is a number ("--level -16"); alone, none.
    std::vector<std::string> optional = {};
};

}  // namespace cli
