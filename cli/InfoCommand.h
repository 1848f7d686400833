// quirnel-cli info FILE [--json]: the sound of an opening_plugin.rco (its
// first copy), of a VAG file, or of any sound file the program converts:
// its rate, length, integrated loudness and true peak. Writes nothing.
#pragma once

#include <filesystem>
#include <vector>

namespace cli {

// args: "info" and what follows it. Returns an exit status of Commands.h.
int Info(const std::vector<std::filesystem::path>& args);

}  // namespace cli
