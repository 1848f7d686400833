// The sound now in an opening_plugin.rco, as the window shows it and as a
// converted sound takes its sample rate from it.
#pragma once

#include <filesystem>
#include <vector>

namespace startsound {

// The first copy of the sound: the SoundLength bytes at SoundStart, or fewer
// where the file ends before them. The file is open only during the call;
// failures throw fileio::FileError.
std::vector<unsigned char> ReadFirstCopy(const std::filesystem::path& opening);

}  // namespace startsound
