// info: the sound of an opening_plugin.rco (its first copy), of a VAG file,
// or of any sound file the program converts: its rate, length, integrated
// loudness and true peak. Writes nothing.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/CaptionText.h"
#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "fileio/File.h"
#include "loudness/Loudness.h"
#include "soundconversion/SoundConversion.h"
#include "soundformats/ByteSource.h"
#include "startsound/SoundCopy.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

namespace cli {

namespace {

// Holds what info reports for one sound. When channels is empty the plain form leaves out its
// line; when seconds is empty the plain form writes "unknown". JSON writes null for either.
struct SoundInfo {
    std::string source;  // "sound file", "opening file, first copy", "VAG file"
    std::uint32_t sampleRate = 0;
    std::optional<std::uint32_t> channels;
    std::optional<std::string> seconds;  // none where the rate gives no length
    loudness::Loudness loudness;
};

// Writes one decimal, so -23.04 gives "-23.0"; NaN and infinity become null, since JSON has no
// such numbers.
std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A VAG image: its own rate, its decoded samples' length and loudness.
SoundInfo OfVagImage(std::span<const unsigned char> image, const std::string& source, const std::string& noSound) {
    // Both the header and the decoded samples are needed; if either is missing, the caller's text
    // is thrown as a runtime_error. With an implausible rate, the length stays empty and only the
    // loudness's reason is set.
    SoundInfo info;
    info.source = source;
    const std::optional<vagcodec::VagHeader> header = vagcodec::ParseVagHeader(image);
    const std::optional<vagcodec::DecodedSound> sound = vagcodec::DecodeVag(image);
    if (!header || !sound) throw std::runtime_error(noSound);
    info.sampleRate = sound->sampleRate;
    info.channels = 1;
    if (!vagcodec::IsPlausibleRate(info.sampleRate)) {
        info.loudness.why = "its sample rate of " + std::to_string(info.sampleRate) + " Hz is not plausible";
        return info;
    }
    info.seconds = soundformats::SecondsText(sound->samples.size(), info.sampleRate);
    info.loudness = soundconversion::MeasureLoudness(sound->samples, info.sampleRate);
    return info;
}

// Tries three readings in order. A file IsSoundFileToConvert accepts uses the converter's info. A
// file whose first SoundLength bytes start with the VAG magic is read as a VAG file. Anything else
// is read as an opening file through its first copy.
SoundInfo Read(const std::filesystem::path& file) {
    if (startsound::IsSoundFileToConvert(file)) {
        const soundconversion::SoundFileInfo read = soundconversion::ReadSoundFileInfo(file);
        SoundInfo info;
        info.source = "sound file";
        info.sampleRate = read.sampleRate;
        info.channels = read.channels;
        // The sample count is turned into seconds at InfoSampleRate, not at the file's own rate.
        info.seconds = soundformats::SecondsText(read.samples, soundconversion::InfoSampleRate);
        info.loudness = read.loudness;
        return info;
    }
    // A VAG file is read whole only up to the room of a copy: the sound of
    // an opening file is no longer.
    fileio::File opened = fileio::File::Open(file, fileio::OpenMode::Read);
    std::vector<unsigned char> start(startsound::SoundLength);
    // The buffer is cut to the bytes actually read, so a short file gives a short image.
    start.resize(opened.ReadUpTo(start.data(), start.size()));
    opened.Close();
    if (vagcodec::StartsWithVagMagic(start))
        return OfVagImage(start, "VAG file", fileio::Quoted(file) + " holds no sound that Quirnel can read.");
    return OfVagImage(startsound::ReadFirstCopy(file), "opening file, first copy",
                      fileio::Quoted(file) + " is neither a sound file nor an opening_plugin.rco: it has no VAG header "
                                             "at byte " + std::to_string(startsound::SoundStart) + ".");
}

std::string Plain(const SoundInfo& info) {
    std::string text = "Sound: " + info.source + "\nSample rate: " + std::to_string(info.sampleRate) + " Hz\n";
    if (info.channels) text += "Channels: " + std::to_string(*info.channels) + "\n";
    text += "Length: " + (info.seconds ? *info.seconds + " s" : std::string("unknown")) + "\n";
    return text + "Loudness: " + loudness::Describe(info.loudness) + "\n";
}

std::string Json(const SoundInfo& info) {
    using Reading = loudness::Loudness::Reading;
    const loudness::Loudness& measured = info.loudness;
    // Names the reading, with "not measured" for any reading other than the three named.
    const char* reading = measured.reading == Reading::Measured   ? "measured"
                          : measured.reading == Reading::TooShort ? "too short"
                          : measured.reading == Reading::TooQuiet ? "too quiet"
                                                                  : "not measured";
    // The true peak is written for Measured and TooQuiet readings, and LUFS only for Measured;
    // every other case writes null.
    const bool hasPeak = measured.reading == Reading::Measured || measured.reading == Reading::TooQuiet;
    return "{\"sound\":" + JsonString(info.source) + ",\"sampleRate\":" + std::to_string(info.sampleRate) +
           ",\"channels\":" + (info.channels ? std::to_string(*info.channels) : std::string("null")) +
           ",\"seconds\":" + (info.seconds ? *info.seconds : std::string("null")) +
           ",\"loudness\":" + JsonString(reading) +
           ",\"lufs\":" + (measured.reading == Reading::Measured ? JsonNumber(measured.lufs) : std::string("null")) +
           ",\"truePeak\":" + (hasPeak ? JsonNumber(measured.truePeak) : std::string("null")) +
           ",\"text\":" + JsonString(loudness::Describe(measured)) + "}\n";
}

// File errors and a missing decoder are rethrown as they are, before the runtime_error handler can
// take them. Any other runtime_error becomes a refusal (exit 1), with the first " Nothing was
// written." cut from its text.
int Info(const Arguments& arguments) {
    SoundInfo info;
    try {
        info = Read(arguments.files[0]);
    } catch (const fileio::FileError&) {
        throw;
    } catch (const soundconversion::DecoderMissing&) {
        throw;
    } catch (const std::runtime_error& error) {
        // Not a sound it reads, damaged, too long to measure: nothing was to be written.
        std::string text = error.what();
        const std::string nothingWritten = " Nothing was written.";
        if (const std::size_t at = text.find(nothingWritten); at != std::string::npos) text.erase(at, nothingWritten.size());
        throw Refusal{text};
    }
    // --json selects one JSON object; otherwise labelled plain lines are printed.
    Out(arguments.Has("--json") ? Json(info) : Plain(info));
    return Done;
}

}  // namespace

// Takes exactly one file, with --json as its only flag.
extern const Command InfoCommand{
    "info",
    "info FILE [--json]",
    "      The sound of an opening_plugin.rco (its first copy), a VAG file or any sound file: its sample\n"
    "      rate, length, integrated loudness (LUFS) and true peak (dBTP). A sound file's is measured mixed\n"
    "      down to mono at 48000 Hz, up to 10 minutes of it. --json prints a JSON object.\n",
    "quirnel-cli info song.mp3 --json",
    1,
    {"--json"},
    {},
    {},
    Info,
};

}  // namespace cli
