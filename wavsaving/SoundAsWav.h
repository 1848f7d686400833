// The cold-boot sound kept as a WAV file: decoded by the program's own VAG
// decoder to 16-bit mono PCM at its rate, so that it can be heard or edited
// anywhere. For the window's "Save Sound as WAV..." and quirnel-cli's
// extract --wav alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "startsound/StartupSound.h"

namespace wavsaving {

// A whole WAV file of 16-bit mono samples at sampleRate. Throws
// std::length_error for more samples than a WAV's sizes can count.
std::vector<unsigned char> WavImage(std::span<const std::int16_t> samples, std::uint32_t sampleRate);

// Writes the first copy of opening's sound to wav, decoded. A new wav is
// written under a temporary name beside it (wav + ".partial"), flushed and
// renamed into place, so that it appears whole or not at all; an existing
// one is read, kept in backupsFolder when it holds other bytes, and written
// over under one hold. Logs "Opening File: <opening>", "Saving the sound as
// <name>: 1.234 s at 22050 Hz", then "The sound has been saved as <wav>",
// and where an earlier wav is kept. Refuses (startsound::RefusedError),
// before writing anything, an opening file without a VAG sound at the
// first copy, a wav that is the opening file itself, and a file in the
// backups folder; every other failure throws fileio::FileError, leaving an
// existing wav as it was when it fails before its write.
void SaveStartupSoundAsWav(const std::filesystem::path& opening, const std::filesystem::path& wav,
                           const startsound::Log& log, const std::filesystem::path& backupsFolder);

}  // namespace wavsaving
