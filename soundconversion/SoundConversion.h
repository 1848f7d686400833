// Sound files of other formats than VAG (WAV, AIFF, FLAC, Ogg Vorbis, Opus,
// MP3, AAC/M4A, ALAC), turned into the 16-bit mono samples that a VAG
// holds, at the rate asked for, and into the sound image that goes into
// both copies of the cold-boot sound: for the window and for quirnel-cli
// alike. What is decided here (the bounds, the refusals and their words)
// needs the standard library alone; the decoding itself is FFmpeg's, in the
// library SoundDecoder.h describes, loaded only when a sound reaches it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "soundconversion/SoundDecoder.h"
#include "startsound/StartupSound.h"

namespace soundconversion {

// The user ended a conversion (the window's Cancel, its close): nothing was
// written. what() says so in a sentence for the log or a box.
class ConversionCancelled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The decoder library could not be loaded: this installation cannot convert
// at all. what() says why, for the user.
class DecoderMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole sound of the file, mixed down to mono, at sampleRate, if it fits
// the room of a copy of the cold-boot sound (vagcodec::MaxSamplesForImageSize
// of startsound::SoundLength samples); the file is never written.
//
// The file's header is read first (soundformats/): a file that is empty, or a
// WAV that is damaged or holds no sound, never reaches the decoder, and a WAV
// whose header states a length too long for the room is refused from it.
// The decoder then reads the file through the file layer as it goes; a
// length its container states too long is refused before decoding, and the
// decoding stops as soon as the sound is too long: neither the file nor its
// decoded sound is ever held whole. Start and end are the decoder's (an
// MP3's encoder delay and padding, an M4A's edit list). It succeeds only when
// the decoder has read the file to its end.
//
// Throws ConversionCancelled when calls.cancelled said so; DecoderMissing;
// fileio::FileError when the file cannot be opened or read;
// std::runtime_error with a text for the user otherwise: a file that is no
// sound file Quirnel can read, a damaged one (its decoder stops early, or it
// decodes more than 50 ms shorter than it states), one without sound, one
// too long for the room, with tooLongHint, a sentence, after its limit.
std::vector<std::int16_t> DecodeSoundFile(const std::filesystem::path& path, std::uint32_t sampleRate,
                                          const ConversionCalls& calls, const std::string& tooLongHint = {});

// The longest sound taken whole, to choose a part of it: 10 minutes, or
// 64 MiB as 16-bit mono samples, whichever is shorter at the rate.
inline constexpr std::uint32_t WholeSoundLongestSeconds = 600;
inline constexpr std::uint64_t WholeSoundLargestBytes = std::uint64_t{64} * 1024 * 1024;
std::uint64_t LongestWholeSound(std::uint32_t sampleRate);

// The whole sound of the file, as DecodeSoundFile gives it, up to
// LongestWholeSound rather than the room: refused before decoding when the
// file states a longer length, else as soon as the decoding passes it, the
// refusal saying the limit. Throws as DecodeSoundFile does.
std::vector<std::int16_t> DecodeWholeSound(const std::filesystem::path& path, std::uint32_t sampleRate,
                                           const ConversionCalls& calls);

// What quirnel-cli's info says of a sound file: its own rate and channels,
// and the length and loudness of its sound mixed down to mono, decoded at
// InfoSampleRate, as long as InfoLongestSeconds at most (its memory bound).
inline constexpr std::uint32_t InfoSampleRate = 48000;
inline constexpr std::uint32_t InfoLongestSeconds = 600;
struct SoundFileInfo {
    std::uint32_t sampleRate = 0, channels = 0;
    std::uint64_t samples = 0;  // at InfoSampleRate
    loudness::Loudness loudness;
};
// Throws as DecodeSoundFile does.
SoundFileInfo ReadSoundFileInfo(const std::filesystem::path& path);

// The loudness of 16-bit mono samples, measured by the decoder library
// (loaded the first time); Failed, with why, when it cannot be loaded.
loudness::Loudness MeasureLoudness(std::span<const std::int16_t> samples, std::uint32_t sampleRate);

// A sound file converted for opening, not yet written.
struct ConvertedSound {
    std::vector<std::int16_t> samples;  // as decoded, at sampleRate
    std::uint32_t sampleRate = 0;
    // The VAG image of the samples, filled up with zero bytes to
    // startsound::SoundLength: what startsound::InsertSoundImage writes.
    std::vector<unsigned char> image;
    // For the log: "Converted tone.wav: 1.000 s at 22050 Hz".
    std::string description;
};

// The rate a sound file is converted at for opening: that of its sound (its
// first copy's VAG header), 44100 Hz when it gives none. Throws
// std::runtime_error, with a text for the user, for a rate that is not
// plausible, and fileio::FileError when opening cannot be read.
inline constexpr std::uint32_t DefaultSampleRate = 44100;
std::uint32_t SampleRateOfSoundIn(const std::filesystem::path& opening, const std::filesystem::path& soundFile);

// Decodes the sound file at the sample rate of the sound in opening (44100
// when its first copy has no VAG header or no rate) and encodes it as VAG.
// Reads opening, writes nothing. Throws as DecodeSoundFile does.
ConvertedSound ConvertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                const ConversionCalls& calls);

// ConvertSoundFile for a sound of any length up to LongestWholeSound, as
// DecodeWholeSound takes it: the image only when the whole sound fits, else
// empty, for a part of it to be chosen. Throws as DecodeWholeSound does.
ConvertedSound ConvertWholeSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                     const ConversionCalls& calls);

// ConvertSoundFile, then the conversion's log line, then InsertSoundImage's
// checks, question and lines: quirnel-cli's insert, for which the command is
// the consent. A sound that cannot be converted throws before anything is
// written.
startsound::InsertOutcome InsertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                          const startsound::Log& log, const startsound::Confirm& confirm,
                                          const std::filesystem::path& backupsFolder, const ConversionCalls& calls);

}  // namespace soundconversion
