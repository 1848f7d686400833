// The cold-boot sound of opening_plugin.rco: two copies of one VAG sound,
// back to back at fixed positions. Extraction copies the first out to
// ColdBoot.vag; insertion writes a new sound over both. Both look at what
// they are given before they write anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

#include "fileio/File.h"

namespace startsound {

inline constexpr std::uint32_t SoundStart = 35000, SoundLength = 100880, SecondSoundStart = 135880,
                               SoundNameOffset = 32, OpeningFileSize = 254344;
static_assert(SecondSoundStart == SoundStart + SoundLength, "the two copies lie back to back");

inline constexpr const char* ExtractedFileName = "ColdBoot.vag";

// The last log line of an insertion that wrote nothing.
inline constexpr char NothingWrittenLine[] = "Nothing was written.";

using Log = std::function<void(const std::string& line)>;

// What an opening_plugin.rco was found to be, from its size and the first
// four bytes of each copy of the sound.
struct OpeningCheck {
    std::uint64_t size = 0;
    bool firstCopyIsVag = false;   // "VAGp" at SoundStart
    bool secondCopyIsVag = false;  // "VAGp" at SecondSoundStart
    bool AsExpected() const { return size == OpeningFileSize && firstCopyIsVag && secondCopyIsVag; }
};

// What the bytes of a whole opening_plugin.rco are found to be.
OpeningCheck CheckOpening(std::span<const unsigned char> file);

// What was found, in words: "it has 300000 bytes, not 254344; the first copy
// of the sound (at byte 35000) has no VAG header". Empty when as expected.
std::string Describe(const OpeningCheck& check);

// Asked, before anything is written, whether to insert into an opening file
// that is not as expected; false ends the insertion with nothing changed.
using Confirm = std::function<bool(const OpeningCheck& check)>;

// A VAG file is at least a VAG header long (48 bytes) and starts with "VAGp".
// Why the file of this size that starts with these bytes is none; empty when
// it is one.
std::string WhyNotAVag(std::uint64_t size, std::span<const unsigned char> start);

// True for a file an insertion converts first: a name that ends in .wav,
// .aif, .aiff, .flac, .ogg, .opus, .mp3, .m4a, .aac or .caf (any case), and
// content that is not a VAG image already. Reads at most the file's first bytes; failures throw
// fileio::FileError.
bool IsSoundFileToConvert(const std::filesystem::path& path);

// Thrown before anything is written when an action's file is not what it
// must be: a sound that is no VAG file, two names for one file.
class RefusedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when an insertion fails once it has begun to write: the opening
// file may hold part of the new sound, the VAG file may be filled up in
// part. Its text names where each file's earlier bytes are kept.
class PartlyInsertedError : public fileio::FileError {
public:
    PartlyInsertedError(const fileio::FileError& error, const std::string& text)
        : fileio::FileError(error.kind(), error.path(), text, error.refusal(), error.reason()) {}
};

// Extracted: ColdBoot.vag holds the sound. ReadFailed: the input ended or a
// read failed before the whole sound was read. Declined: confirm said no.
// After ReadFailed and Declined no ColdBoot.vag was created, and one that was
// there is as it was.
enum class ExtractOutcome { Extracted, ReadFailed, Declined };

struct ExtractResult {
    ExtractOutcome outcome = ExtractOutcome::Extracted;
    // ReadFailed: why, for a line of its own under the box's first: "the file
    // has 65536 bytes; the sound ends at byte 135880", or the file layer's
    // text of the failed read.
    std::string reason;
    friend bool operator==(const ExtractResult& result, ExtractOutcome outcome) { return result.outcome == outcome; }
};

// Every action keeps a copy of each file it changes in backupsFolder before
// its first write to it (see backups::Keep); when no copy can be made, it
// writes nothing (backups::BackupError). Each file written is flushed to the
// disk and closed before the action logs its last line.

// Every action refuses (RefusedError), before anything is read for writing,
// a file in the backups folder: see backups::WhyNotToChange.

// Copies the first copy of the sound to ColdBoot.vag beside opening, once the
// whole sound has been read. A new ColdBoot.vag is written under a temporary
// name beside it ("ColdBoot.vag.partial"), flushed and renamed into place, so
// that it appears whole or not at all; a temporary an earlier stop left there
// is removed. An earlier ColdBoot.vag is read and replaced under one hold; when it held other bytes, they are kept first, and one more
// line after the usual three says where: "The earlier ColdBoot.vag is kept as
// <path>". Refuses (RefusedError) an opening file that is that ColdBoot.vag
// itself. Every other failure throws a fileio::FileError.
// With confirm, an opening file that is not as expected (OpeningCheck) is
// asked about once its sound has been read (and the second copy's header, as
// far as the file holds it), before ColdBoot.vag is opened; without, it is
// extracted from all the same.
ExtractResult ExtractStartupSound(const std::filesystem::path& opening, const Log& log,
                                  const std::filesystem::path& backupsFolder);
ExtractResult ExtractStartupSound(const std::filesystem::path& opening, const Log& log, const Confirm& confirm,
                                  const std::filesystem::path& backupsFolder);

// Inserted: done. TooBig: the VAG file is longer than SoundLength; logged.
// Declined: confirm said no. After TooBig and Declined nothing has changed.
enum class InsertOutcome { Inserted, TooBig, Declined };

// Checks the VAG file (its size, then that it is a VAG file), opens the
// opening file and checks it, asking confirm when it is not as expected; then
// keeps a copy of each file that will change; only then fills the VAG file up
// with zero bytes to SoundLength, in place, and writes it over both copies
// with InsertSoundImage's steps. When the VAG file is filled up, one line
// after "Padding done! Added N Byte" says where its copy is kept. A VAG file
// that is none, or is the opening file itself, is refused (RefusedError) with
// both files as they were; so is every file that cannot be opened
// (fileio::FileError). A failure while writing is a PartlyInsertedError;
// what was written stays.
InsertOutcome InsertStartupSound(const std::filesystem::path& opening, const std::filesystem::path& vag,
                                 const Log& log, const Confirm& confirm, const std::filesystem::path& backupsFolder);

// Inserts a sound image held in memory, exactly SoundLength bytes (else
// std::invalid_argument): opens the opening file for reading and writing and
// checks it as InsertStartupSound does, asking confirm when it is not as
// expected, keeps a copy of it when the image changes it, then logs
// "Inserting into opening_plugin.rco...", writes the image
// over both copies, logs "Patching the fileheader now...", names both copies
// "ColdBoot.aif", and ends with "All done!" or, for a file of another size,
// the line that says so, once the file is flushed and closed. Nothing is
// logged before "Inserting...": the caller logs its own steps first.
InsertOutcome InsertSoundImage(const std::filesystem::path& opening, std::span<const unsigned char> image,
                               const Log& log, const Confirm& confirm, const std::filesystem::path& backupsFolder);

}  // namespace startsound
