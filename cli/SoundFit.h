// insert's choice of the part of a sound file to write: --start, --length,
// --end, --fade-in, --fade-out, --level and --fit, read from the command
// line before anything is decoded, then made into a part of the decoded
// sound, and what was written said in JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "soundconversion/SoundConversion.h"
#include "soundfitting/SoundFitting.h"
#include "soundfitting/SoundPart.h"

namespace cli {

// A usage error in the options: what() says which.
class FitUsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A part that cannot be taken from this sound: what() says why, for the
// user, ending "Nothing was written."
class FitRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// TIME: seconds, with or without a decimal point ("12", "12.5"), or m:ss.mmm
// ("1:02.500"); nothing when the text is none.
std::optional<double> ParseTime(const std::string& text);

// The options as given, in seconds.
struct FitRequest {
    std::optional<double> start, length, end, fadeIn, fadeOut;
    bool startAtFirstSound = false;  // --start first
    bool level = false;              // --level, to levelLufs or to the sound being replaced
    std::optional<double> levelLufs;
    bool fit = false;
    // Whether any option chooses a part, fades or levels.
    bool Any() const;
};

// The options' texts (each empty when not given; level "" with levelGiven
// for --level alone) checked and read. Throws FitUsageError.
struct FitOptionTexts {
    std::optional<std::string> start, length, end, fadeIn, fadeOut, level;
    bool levelGiven = false, fit = false;
};
FitRequest ReadFitRequest(const FitOptionTexts& texts);

// The part of a decoded sound of sampleRate (from the file shown as
// fileName) that the request chooses. Without any option, the whole sound.
// Throws FitRefusal: a start past the sound's end or no first sound, a part
// longer than fits (saying the longest that does), a sound longer than fits
// with no option (naming --fit and --start).
soundfitting::SoundPart ChoosePart(const FitRequest& request, std::span<const std::int16_t> samples,
                                   std::uint32_t sampleRate, const std::string& fileName);

// quirnel-cli's insert of a sound file: decoded whole at the rate of the
// sound in opening (up to soundconversion::LongestWholeSound), the part the
// request chooses made, the conversion's line logged, then the line of what
// was taken when any option was given, then InsertSoundImage's checks,
// question and lines. Throws as the conversion does, FitRefusal, and
// std::runtime_error when the levelling cannot be done; nothing is written
// before InsertSoundImage.
struct FittedInsert {
    startsound::InsertOutcome outcome = startsound::InsertOutcome::Declined;
    soundfitting::SoundPart part;
    soundfitting::FittedSound fitted;
};
FittedInsert InsertFittedSound(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                               const FitRequest& request, const startsound::Log& log,
                               const startsound::Confirm& confirm, const std::filesystem::path& backupsFolder,
                               const soundconversion::ConversionCalls& calls);

// What was written, one line of JSON: start, length, fades (seconds), the
// loudness and true peak before and after, the levelling and its gain.
std::string FitJson(const soundfitting::SoundPart& part, const soundfitting::FittedSound& fitted);

}  // namespace cli
