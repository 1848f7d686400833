// What ends a command other than a file error: a usage error and a refusal,
// which ErrorStatus maps to their exit statuses.
#pragma once

#include <string>

namespace cli {

// A usage error: exit status 2, with the command's usage line.
struct UsageFault {
    std::string what;
};

// A refusal in the program's own words, nothing written: exit status 1.
struct Refusal {
    std::string text;
};

}  // namespace cli
