/*
 * Turns the first copy of a startup VAG sound into a WAV file on disk. SaveStartupSoundAsWav
 * checks both paths, decodes the sound and builds the whole WAV in memory with WavImage before it
 * touches the target. An existing wav is written over in place, with its earlier bytes kept
 * through backups::Keep. A new wav is written under a ".partial" name and renamed into place. Its
 * kept-copy notes and the closing log lines are logged only after the folder is flushed.
 */
#include "wavsaving/SoundAsWav.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "backups/Backups.h"
#include "fileio/File.h"
#include "soundformats/ByteSource.h"
#include "startsound/SoundCopy.h"
#include "vagcodec/VagCodec.h"

namespace wavsaving {

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low size bytes of value, least significant first, as WAV's little-endian fields need;
// for example 0x5622 with size 2 gives 0x22 then 0x56.
void Put(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Copies exactly four characters and never the terminator, so the tag must be at least four
// characters long.
void Put(Bytes& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(tag[i]));
}

// Checks a path before anything is opened, so a refused target is never created or read.
void Refuse(const std::filesystem::path& file, const std::filesystem::path& backupsFolder) {
    if (const auto why = backups::WhyNotToChange(file, backupsFolder))
        throw startsound::RefusedError("Nothing was written: " + *why);
}

// The same of the file once opened: what was opened is what would change.
void Refuse(const fileio::File& file, const std::filesystem::path& backupsFolder) {
    // Checks the opened handle as well, since the path may name a different file by the time it is
    // opened.
    if (const auto why = backups::WhyNotToChange(file, backupsFolder))
        throw startsound::RefusedError("Nothing was written: " + *why);
}

}  // namespace

Bytes WavImage(std::span<const std::int16_t> samples, std::uint32_t sampleRate) {
    constexpr std::uint64_t HeaderBytes = 44;
    const std::uint64_t data = std::uint64_t{samples.size()} * 2;
    // The RIFF size field counts everything after its first 8 bytes, so 36 + data must fit in 32
    // bits.
    if (data + HeaderBytes - 8 > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many samples for a WAV file");
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(HeaderBytes + data));
    Put(bytes, "RIFF");
    // For 1000 samples, data is 2000, this field is 2036 and the whole image is 2044 bytes.
    Put(bytes, static_cast<std::uint32_t>(HeaderBytes - 8 + data), 4);
    Put(bytes, "WAVE");
    Put(bytes, "fmt ");
    Put(bytes, 16, 4);              // the format chunk's size
    Put(bytes, 1, 2);               // PCM
    Put(bytes, 1, 2);               // mono
    Put(bytes, sampleRate, 4);
    Put(bytes, sampleRate * 2, 4);  // bytes a second
    Put(bytes, 2, 2);               // bytes a frame
    Put(bytes, 16, 2);              // bits a sample
    Put(bytes, "data");
    Put(bytes, static_cast<std::uint32_t>(data), 4);
    // The cast keeps the two's-complement bits, so -2 is written as 0xFE 0xFF.
    for (const std::int16_t sample : samples) Put(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

void SaveStartupSoundAsWav(const std::filesystem::path& opening, const std::filesystem::path& wav,
                           const startsound::Log& log, const std::filesystem::path& backupsFolder) {
    Refuse(opening, backupsFolder);
    Refuse(wav, backupsFolder);
    log("Opening File: " + fileio::DisplayPath(opening));
    const std::optional<vagcodec::DecodedSound> sound = vagcodec::DecodeVag(startsound::ReadFirstCopy(opening));
    // A rate of 0 would give a WAV with no playable length, so it is refused like a missing sound.
    if (!sound || sound->sampleRate == 0)
        throw startsound::RefusedError("Nothing was written: " + fileio::Quoted(opening) +
                                       " holds no VAG sound with a sample rate at byte " +
                                       std::to_string(startsound::SoundStart) + ".");
    // The image is built before either branch touches wav, so a decoding or size failure leaves
    // wav untouched.
    const Bytes image = WavImage(sound->samples, sound->sampleRate);
    log("Saving the sound as " + fileio::DisplayPath(wav.filename()) + ": " +
        soundformats::SecondsText(sound->samples.size(), sound->sampleRate) + " s at " +
        std::to_string(sound->sampleRate) + " Hz");

    const std::filesystem::path temporary = std::filesystem::path(wav) += ".partial";
    std::optional<backups::KeptCopy> kept;
    if (fileio::FileExists(wav)) {
        // An earlier file is read, kept and written over under one hold.
        fileio::File file = fileio::File::Open(wav, fileio::OpenMode::ReadWrite);
        Refuse(file, backupsFolder);
        if (file.IsSameFileAs(opening))
            throw startsound::RefusedError("Nothing was written: " + fileio::Quoted(wav) +
                                           " is the opening file itself.");
        const Bytes earlier = backups::ReadForBackup(file);
        // Identical contents are neither kept nor rewritten.
        if (earlier != image) {
            // An empty earlier file has nothing worth keeping.
            if (!earlier.empty()) kept = backups::Keep(backupsFolder, file, earlier);
            file.Seek(0);
            file.Write(image.data(), image.size());
            // Writing from offset 0 leaves any longer earlier tail in place, so the file is cut
            // back to the image's length.
            if (earlier.size() > image.size()) file.Truncate(image.size());
        }
        file.Flush();
        file.Close();
    } else {
        // A new file appears whole or not at all.
        std::error_code ignored;
        // A stale ".partial" left by an earlier failed run is removed so that Create can start
        // afresh.
        std::filesystem::remove(temporary, ignored);
        try {
            fileio::File file = fileio::File::Create(temporary);
            file.Write(image.data(), image.size());
            file.Flush();
            file.Close();
            fileio::RenameNew(temporary, wav);
        } catch (const fileio::FileError&) {
            // On failure the half-written temporary is removed, and wav was never touched.
            std::filesystem::remove(temporary, ignored);
            throw;
        }
    }
    // Flushes the folder holding wav, so that the rename is recorded as well as the bytes.
    fileio::FlushFolder(fileio::FolderOf(wav));
    if (kept)
        for (const std::string& note : kept->notes) log(note);
    log("The sound has been saved as " + fileio::DisplayPath(wav));
    if (kept) log("The earlier " + fileio::DisplayPath(wav.filename()) + " is kept as " + fileio::DisplayPath(kept->path));
}

}  // namespace wavsaving
