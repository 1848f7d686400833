// Sound files of other formats than VAG (WAV, FLAC, Ogg Vorbis, MP3 and what
// else the platform's decoder reads), turned into the 16-bit mono samples
// that a VAG holds, at the rate asked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <QString>

#include "startsound/StartupSound.h"

// The file dialog's filter for them.
inline constexpr char SoundFilesFilter[] = "Sound files (*.wav *.flac *.ogg *.mp3)";

// True for a file that is converted on insertion: a name that ends in one of
// the filter's extensions, and content that is not a VAG image already. Reads
// at most the file's first bytes; failures throw fileio::FileError.
bool IsSoundFileToConvert(const std::filesystem::path& path);

// The whole sound of the file, mixed down to mono, at sampleRate. The file
// is read once through the file layer and never written. Runs the decoder in
// a local event loop that takes no user input, so that the window handles
// nothing else meanwhile. Throws std::runtime_error with a text for the user
// when the file cannot be read or decoded.
std::vector<std::int16_t> DecodeSoundFile(const std::filesystem::path& path, std::uint32_t sampleRate);

// Converts the sound file and inserts it into both copies of the sound in
// opening, from memory: decoded at the sample rate of the sound it replaces
// (44100 when the first copy has no VAG header or no rate), encoded as VAG,
// filled up with zero bytes to the room of a copy. One log line for the
// conversion, then InsertSoundImage's checks, question and lines. A sound too
// long for the room, or one that cannot be decoded, throws before anything
// is written.
startsound::InsertOutcome InsertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                          const startsound::Log& log, const startsound::Confirm& confirm,
                                          const std::filesystem::path& backupsFolder);
