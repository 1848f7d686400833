// Finds the decoder library and its entry point: on Linux loaded the first
// time it is needed, on Windows linked into the program.
#pragma once

#include <filesystem>
#include <string>

#include "soundconversion/SoundDecoder.h"

namespace soundconversion {

// The decoder, loading the library the first time; nullptr when it cannot be
// loaded, with the reason in whyNot. It is looked for beside the program,
// then where it is installed relative to the program's folder; loaded once
// and kept for the process.
SoundDecoder* LoadSoundDecoder(std::string& whyNot);

// Test seam: the one folder the library is looked for in (the tests' own
// folder is not the program's). An empty path restores the program's.
void SetDecoderLibraryFolder(const std::filesystem::path& folder);

}  // namespace soundconversion
