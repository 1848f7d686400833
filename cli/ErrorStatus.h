// The one place that knows which failure ends quirnel-cli with which exit
// status: refusal 1, usage 2, file error 3.
#pragma once

#include <exception>
#include <string>

#include "cli/Command.h"

namespace cli {

// Says what the error is on standard error and gives the exit status; the
// usage line names the command where one was given.
int ReportError(std::exception_ptr error, const Command* command);

// The usage line of a command, or of the program.
std::string UsageLine(const Command* command);

}  // namespace cli
