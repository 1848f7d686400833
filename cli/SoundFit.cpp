/*
 * Turns the fit options' texts into seconds, then into a part of the decoded sound counted in
 * samples, and reports what was written as one JSON line. ReadFitRequest checks what can be
 * checked before decoding. ChoosePart checks what needs the samples: the sound's length, its first
 * sound and the longest length that fits. InsertFittedSound runs the whole path in order: find the
 * rate, decode, choose the part, measure the replaced sound if levelling to it, make the fitted
 * sound, log, then insert. Failures in the options throw FitUsageError; parts that cannot be taken
 * throw FitRefusal.
 */
#include "cli/SoundFit.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "fileio/File.h"
#include "soundformats/ByteSource.h"
#include "startsound/SoundCopy.h"

namespace cli {

namespace {

using soundfitting::SoundPart;

// An empty text is not digits, so callers must allow an empty whole part themselves.
bool Digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "12", "12.5", ".5": a number of seconds, no sign, no exponent.
std::optional<double> Decimal(const std::string& text) {
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point), fraction = point == std::string::npos ? "" : text.substr(point + 1);
    if (!(Digits(whole) || (whole.empty() && point != std::string::npos)) ||
        (point != std::string::npos && !Digits(fraction)))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The text must be present; callers test it first. Any failure names the option, so the user sees
// which one was wrong.
double Time(const std::optional<std::string>& text, const char* option) {
    const std::optional<double> seconds = ParseTime(*text);
    if (!seconds) throw FitUsageError(std::string(option) + " takes a time in seconds (12.5) or m:ss.mmm (1:02.500), not " + *text);
    return *seconds;
}

// Rounds to the nearest sample: 12.5 s at 44100 Hz is 551250. Times are never negative, because
// ParseTime takes no sign.
std::uint64_t At(double seconds, std::uint32_t sampleRate) {
    return static_cast<std::uint64_t>(std::llround(seconds * sampleRate));
}

std::string Seconds(std::uint64_t samples, std::uint32_t sampleRate) {
    return soundformats::SecondsText(samples, sampleRate);
}

const std::string TooLongHint = "--fit takes the longest part that fits, from --start (0 by default).";

// A value that is not finite is written as JSON null, because printf would give "inf" or "nan",
// which JSON cannot hold.
std::string Number(double value, const char* format) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// lufs is given only for a Measured reading. truePeak is given for that reading and also for
// TooQuiet, where a peak exists but the loudness does not.
std::string JsonLoudness(const loudness::Loudness& measured) {
    const bool lufs = measured.reading == loudness::Loudness::Reading::Measured;
    const bool peak = lufs || measured.reading == loudness::Loudness::Reading::TooQuiet;
    return std::string("{\"lufs\":") + (lufs ? Number(measured.lufs, "%.1f") : "null") +
           ",\"truePeak\":" + (peak ? Number(measured.truePeak, "%.1f") : "null") + "}";
}

}  // namespace

// "1:02.500" splits into minutes "1" and seconds "02.500", which Decimal reads as 2.5, giving
// 62.5. "1:2" fails on its single seconds digit, "1:02x" fails on the character after the two
// digits, and "1:75" fails on 75 >= 60. At most four minute digits keep stoi in range.
std::optional<double> ParseTime(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return Decimal(text);
    // m:ss or m:ss.mmm: two digits of seconds under 60.
    const std::string minutes = text.substr(0, colon), seconds = text.substr(colon + 1);
    if (!Digits(minutes) || minutes.size() > 4 || seconds.size() < 2 || !Digits(seconds.substr(0, 2)) ||
        (seconds.size() > 2 && seconds[2] != '.'))
        return std::nullopt;
    const std::optional<double> within = Decimal(seconds);
    if (!within || *within >= 60) return std::nullopt;
    return std::stoi(minutes) * 60.0 + *within;
}

// The time options count only when given, whatever their value, so "--start 0" still counts as
// choosing a part.
bool FitRequest::Any() const {
    return start || startAtFirstSound || length || end || fadeIn || fadeOut || level || fit;
}

FitRequest ReadFitRequest(const FitOptionTexts& texts) {
    FitRequest request;
    // "first" cannot be known as a time until the sound is decoded, so it only sets a flag here
    // and ChoosePart finds the sample.
    if (texts.start) {
        if (*texts.start == "first")
            request.startAtFirstSound = true;
        else
            request.start = Time(texts.start, "--start");
    }
    if (texts.length) request.length = Time(texts.length, "--length");
    if (texts.end) request.end = Time(texts.end, "--end");
    if (texts.fadeIn) request.fadeIn = Time(texts.fadeIn, "--fade-in");
    if (texts.fadeOut) request.fadeOut = Time(texts.fadeOut, "--fade-out");
    request.fit = texts.fit;
    request.level = texts.levelGiven;
    if (texts.level) {
        double lufs = 0;
        const std::string& text = *texts.level;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), lufs);
        // !(lufs < 0) also refuses NaN, which no comparison passes. The accepted range is -70
        // inclusive up to, but not including, 0.
        if (error != std::errc() || end != text.data() + text.size() || !(lufs < 0) || lufs < -70)
            throw FitUsageError("--level takes a loudness in LUFS from -70 to below 0 (-16), not " + text);
        request.levelLufs = lufs;
    }
    if (request.length && request.end) throw FitUsageError("--length and --end cannot be given together");
    if (request.fit && (request.length || request.end))
        throw FitUsageError("--fit takes the longest part that fits: it cannot be given with --length or --end");
    if (request.length && *request.length <= 0) throw FitUsageError("--length must be longer than 0");
    // With --start first the start is unknown here, so this check is skipped and ChoosePart
    // refuses an end that does not come after the first sound.
    if (request.end && *request.end <= request.start.value_or(0) && !request.startAtFirstSound)
        throw FitUsageError("--end must come after --start");
    return request;
}

// longest is in samples at the fitting's rate and is compared directly with sample counts at
// sampleRate. The refusal texts round the sound's length up and the longest length down, so a
// sound that is refused never reads as fitting.
SoundPart ChoosePart(const FitRequest& request, std::span<const std::int16_t> samples, std::uint32_t sampleRate,
                     const std::string& fileName) {
    const std::uint64_t total = samples.size(), longest = soundfitting::LongestFittingLength();
    const std::string quoted = "\"" + fileName + "\"";
    const std::string fitting = ": at " + std::to_string(sampleRate) + " Hz the longest ";
    SoundPart part;
    if (!request.Any()) {
        if (total > longest)
            throw FitRefusal(quoted + " is " + soundformats::SecondsText(total, sampleRate, soundformats::Rounding::Up) +
                             " s long" + fitting + "sound that fits is " +
                             soundformats::SecondsText(longest, sampleRate, soundformats::Rounding::Down) +
                             " s. " + TooLongHint + " Nothing was written.");
        part.length = total;
        return part;
    }
    // FirstSound returning total or more means no sample rises above the threshold named in the
    // message.
    if (request.startAtFirstSound) {
        part.start = soundfitting::FirstSound(samples);
        if (part.start >= total)
            throw FitRefusal(quoted + " never rises above -50 dBFS: it has no first sound to start at. Nothing was written.");
    } else {
        part.start = At(request.start.value_or(0), sampleRate);
        if (part.start >= total)
            throw FitRefusal(quoted + " is " + Seconds(total, sampleRate) + " s long: --start " +
                             Seconds(part.start, sampleRate) + " is past its end. Nothing was written.");
    }
    // rest is at least 1, because a start at or past the end was refused above. --length and --end
    // are clipped to it, so asking for more than the sound holds ends the part at the sound's end.
    const std::uint64_t rest = total - part.start;
    if (request.fit) {
        part.length = std::min(longest, rest);
    } else if (request.length) {
        part.length = std::min(At(*request.length, sampleRate), rest);
    } else if (request.end) {
        const std::uint64_t end = At(*request.end, sampleRate);
        if (end <= part.start)
            throw FitRefusal("--end " + Seconds(end, sampleRate) + " does not come after the first sound of " + quoted +
                             ", at " + Seconds(part.start, sampleRate) + " s. Nothing was written.");
        part.length = std::min(end - part.start, rest);
    } else {
        part.length = rest;
    }
    // A length that rounds to no samples ends up here: --length 0.00001 at 44100 Hz gives
    // llround(0.441), which is 0.
    if (part.length == 0) throw FitRefusal("The part of " + quoted + " is empty. Nothing was written.");
    // "(--fit takes it)" is added only when the part came from --start alone, or from --fit capped
    // by the sound's end, where --fit would take the longest part that fits.
    if (part.length > longest)
        throw FitRefusal("The part from " + Seconds(part.start, sampleRate) + " s to " +
                         Seconds(part.start + part.length, sampleRate) + " s of " + quoted + " is " +
                         soundformats::SecondsText(part.length, sampleRate, soundformats::Rounding::Up) + " s long" +
                         fitting + "part that fits is " +
                         soundformats::SecondsText(longest, sampleRate, soundformats::Rounding::Down) + " s" +
                         (request.length || request.end ? "" : " (--fit takes it)") + ". Nothing was written.");
    // Each fade is capped at the part's length, so a fade longer than the part covers the whole
    // part and no more.
    part.fadeIn = std::min(At(request.fadeIn.value_or(0), sampleRate), part.length);
    part.fadeOut = request.fadeOut ? std::min(At(*request.fadeOut, sampleRate), part.length)
                                   : soundfitting::DefaultFadeOut(total, part.start, part.length, sampleRate);
    if (request.level) {
        // Without a LUFS value the target is the loudness of the replaced sound, measured later in
        // InsertFittedSound, and targetLufs stays 0.
        part.levelling = request.levelLufs ? soundfitting::Levelling::ToLufs : soundfitting::Levelling::ToReplaced;
        part.targetLufs = request.levelLufs.value_or(0);
    }
    return part;
}

FittedInsert InsertFittedSound(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                               const FitRequest& request, const startsound::Log& log,
                               const startsound::Confirm& confirm, const std::filesystem::path& backupsFolder,
                               const soundconversion::ConversionCalls& calls) {
    // The sound file is decoded at the rate of the sound it replaces, so the samples and every
    // count taken from them are at that rate.
    const std::uint32_t rate = soundconversion::SampleRateOfSoundIn(opening, soundFile);
    // Without any option only a sound that fits is taken: one too long is
    // refused as soon as that is known, naming the options that take a part.
    const std::vector<std::int16_t> samples =
        request.Any() ? soundconversion::DecodeWholeSound(soundFile, rate, calls)
                      : soundconversion::DecodeSoundFile(soundFile, rate, calls, TooLongHint);
    // The logs use the file name only; the refusals use the full display path.
    const std::string name = fileio::DisplayPath(soundFile.filename());
    FittedInsert inserted;
    inserted.part = ChoosePart(request, samples, rate, fileio::DisplayPath(soundFile));
    loudness::Loudness replaced;
    // The replaced sound is read and measured only when levelling needs it, and always before
    // MakeFittedSound, which takes the measurement.
    if (inserted.part.levelling == soundfitting::Levelling::ToReplaced)
        replaced = soundfitting::MeasureReplacedSound(startsound::ReadFirstCopy(opening));
    inserted.fitted = soundfitting::MakeFittedSound(samples, rate, inserted.part, replaced);
    log("Converted " + name + ": " + Seconds(samples.size(), rate) + " s at " + std::to_string(rate) + " Hz");
    if (request.Any()) log(soundfitting::TookLine(inserted.part, inserted.fitted, name));
    // Everything before this call only reads files, so a refusal or error thrown earlier leaves
    // the opening untouched.
    inserted.outcome = startsound::InsertSoundImage(opening, inserted.fitted.image, log, confirm, backupsFolder);
    return inserted;
}

// end is start plus length, not the --end option, so it is also given when --length or --fit chose
// the part. The string ends in a newline, ready to print as one line.
std::string FitJson(const SoundPart& part, const soundfitting::FittedSound& fitted) {
    const std::uint32_t rate = fitted.sampleRate;
    return "{\"start\":" + Seconds(part.start, rate) + ",\"length\":" + Seconds(part.length, rate) +
           ",\"end\":" + Seconds(part.start + part.length, rate) + ",\"fadeIn\":" + Seconds(part.fadeIn, rate) +
           ",\"fadeOut\":" + Seconds(part.fadeOut, rate) + ",\"sampleRate\":" + std::to_string(rate) +
           ",\"before\":" + JsonLoudness(fitted.before) + ",\"after\":" + JsonLoudness(fitted.after) +
           ",\"levelledTo\":" + (fitted.levelled ? Number(fitted.targetLufs, "%.1f") : "null") +
           ",\"gain\":" + Number(fitted.gainDb, "%.1f") + ",\"capped\":" + (fitted.capped ? "true" : "false") + "}\n";
}

}  // namespace cli
