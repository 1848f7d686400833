#include "soundconversion/SoundConversion.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "fileio/File.h"
#include "soundconversion/DecoderLibrary.h"
#include "soundformats/SoundFacts.h"
#include "startsound/SoundCopy.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

namespace soundconversion {

using soundformats::AtRate;
using soundformats::Rounding;
using soundformats::SecondsText;
using soundformats::SoundFacts;

namespace {

// Decoding stops this far past the room: a resampler may give a few samples
// more on the way than in the end.
constexpr std::uint32_t StopMarginMs = 20;
// A sound that decodes this much shorter than its file states is damaged.
constexpr std::uint32_t DamageMarginMs = 50;

using fileio::Quoted;

std::uint64_t Milliseconds(std::uint32_t ms, std::uint32_t sampleRate) {
    return AtRate(ms, 1000, sampleRate);
}

std::string DecoderSaid(const std::string& error) {
    return error.empty() ? std::string() : "\nThe decoder said: " + error;
}

// A conversion's checks of what the file states and what the decoder gives,
// and its refusals in words.
class TConversionChecks {
public:
    // limit: the words of a refusal as too long, after "is 30.000 s long: ";
    // empty for the room of the cold-boot sound. hint: a sentence after them.
    TConversionChecks(const std::filesystem::path& path, std::uint32_t sampleRate, SoundFacts facts,
                      std::uint64_t longest, std::string limit = {}, std::string hint = {})
        : path_(path), sampleRate_(sampleRate), facts_(std::move(facts)), longest_(longest), limit_(std::move(limit)),
          hint_(std::move(hint)) {
        if (facts_.stated) stated_ = AtRate(facts_.stated->samples, facts_.stated->sampleRate, sampleRate_);
    }

    // Where the decoder stops: past the room.
    std::uint64_t StopAfter() const { return longest_ + Milliseconds(StopMarginMs, sampleRate_); }
    // What the decoder will likely give, for the progress; 0 when unknown.
    std::uint64_t Expected() const { return stated_ ? std::min(*stated_, StopAfter()) : 0; }
    // Whether the file's header states its length, checked before the decoder.
    bool StatesLength() const { return stated_.has_value(); }

    // Before the decoder: what the file's header tells. A length it states
    // (a WAV's data, a FLAC's STREAMINFO, an Ogg's last page, an MP3's Xing
    // tag) too long for the room need not be decoded at all.
    void CheckHeader() const {
        switch (facts_.verdict) {
            case SoundFacts::Verdict::Decode: break;
            case SoundFacts::Verdict::NotASound:
                throw std::runtime_error(Quoted(path_) + " is not a sound file that Quirnel can read: " + facts_.why +
                                         ". Nothing was written.");
            case SoundFacts::Verdict::NoSound:
                throw std::runtime_error(Quoted(path_) + " holds no sound: " + facts_.why + ". Nothing was written.");
            case SoundFacts::Verdict::Damaged:
                throw std::runtime_error(Quoted(path_) + " is damaged: " + facts_.why + ". Nothing was written.");
        }
        if (stated_ && *stated_ > StopAfter()) throw TooLong(StatedLength() + " s long");
    }

    // A run that did not finish.
    [[noreturn]] void RefuseRun(const DecoderRun& run) const {
        switch (run.end) {
            case DecoderRun::End::Cancelled:
                throw ConversionCancelled("The conversion of " + Quoted(path_) + " was cancelled. Nothing was written.");
            case DecoderRun::End::TooLong:
                // Its length as the file states it, or as the decoder reports it.
                if (stated_ && *stated_ > longest_) throw TooLong(StatedLength() + " s long");
                if (run.durationMs > 0 && AtRate(static_cast<std::uint64_t>(run.durationMs), 1000, sampleRate_) > longest_)
                    throw TooLong(SecondsText(static_cast<std::uint64_t>(run.durationMs), 1000) + " s long");
                throw TooLong("longer than " + Length(run.sampleCount) + " s");
            case DecoderRun::End::Finished:
            case DecoderRun::End::Failed:
                break;
        }
        // Nothing decoded: a file of a format the program knows is damaged
        // from its start; any other is none it can read.
        if (run.sampleCount == 0 && facts_.format == soundformats::SoundFormat::Unknown)
            throw std::runtime_error(Quoted(path_) + " is not a sound file that Quirnel can read. Nothing was written." +
                                     DecoderSaid(run.error));
        throw Damaged(StopsAfter(run.sampleCount) + OfStated(), run.error);
    }

    // A finished run's sound, as the decoder trimmed it (an MP3's delay and
    // padding, an M4A's edit list), if it fits the room and is as long as the
    // file states (or as its container states, where that is no estimate).
    std::vector<std::int16_t> SoundOf(DecoderRun run) const {
        std::vector<std::int16_t> samples = std::move(run.samples);
        if (samples.size() > longest_) throw TooLong(SecondsText(samples.size(), sampleRate_, Rounding::Up) + " s long");
        std::optional<std::uint64_t> announced = stated_;
        std::string ofAnnounced = OfStated();
        if (!announced && facts_.DecoderLengthIsExact() && run.durationMs > 0 && !run.durationEstimated) {
            announced = AtRate(static_cast<std::uint64_t>(run.durationMs), 1000, sampleRate_);
            ofAnnounced = " of the " + SecondsText(static_cast<std::uint64_t>(run.durationMs), 1000) +
                          " s its container states";
        }
        if (announced && samples.size() + Milliseconds(DamageMarginMs, sampleRate_) < *announced)
            throw Damaged(StopsAfter(samples.size()) + ofAnnounced);
        if (samples.empty()) throw std::runtime_error(Quoted(path_) + " holds no sound. Nothing was written");
        return samples;
    }

private:
    std::string Length(std::uint64_t samples) const { return SecondsText(samples, sampleRate_, Rounding::Down); }
    std::string StatedLength() const {
        return SecondsText(facts_.stated->samples, facts_.stated->sampleRate, Rounding::Up);
    }
    std::string OfStated() const { return stated_ ? " of the " + StatedLength() + " s it states" : ""; }
    std::string StopsAfter(std::uint64_t samples) const {
        return samples == 0 ? "none of its sound can be decoded" : "its sound stops after " + Length(samples) + " s";
    }
    std::runtime_error Damaged(const std::string& why, const std::string& decoderSaid = std::string()) const {
        return std::runtime_error(Quoted(path_) + " is damaged: " + why + ". Nothing was written." +
                                  DecoderSaid(decoderSaid));
    }
    // "is 4.001 s long", "is longer than 4.020 s", against the longest that fits.
    std::runtime_error TooLong(const std::string& length) const {
        const std::string limit = limit_.empty() ? "at " + std::to_string(sampleRate_) +
                                                       " Hz the longest sound that fits is " + Length(longest_) + " s"
                                                 : limit_;
        return std::runtime_error(Quoted(path_) + " is " + length + ": " + limit + "." +
                                  (hint_.empty() ? "" : " " + hint_) + " Nothing was written.");
    }

    const std::filesystem::path& path_;
    std::uint32_t sampleRate_;
    SoundFacts facts_;
    std::uint64_t longest_;
    std::string limit_, hint_;
    std::optional<std::uint64_t> stated_;  // the file's length, at the rate asked for
};

}  // namespace

namespace {

SoundDecoder* TheDecoder(std::string& whyNot) { return LoadSoundDecoder(whyNot); }

struct DecodedFile {
    std::vector<std::int16_t> samples;
    std::uint32_t sourceRate = 0, sourceChannels = 0;
};

// The file decoded at sampleRate, refused as too long past longest samples.
DecodedFile Decode(const std::filesystem::path& path, std::uint32_t sampleRate, const ConversionCalls& calls,
                   std::uint64_t longest, const std::string& limit = {}, const std::string& hint = {}) {
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    // The file as the decoder reads it too: through the file layer, which
    // holds it for exclusive use, a read at a time, so that no more of the
    // file is in memory than the decoder asks for.
    const soundformats::ReadAt read = [&file](std::uint64_t offset, unsigned char* into, std::size_t size) {
        file.Seek(offset);
        return file.ReadUpTo(into, size);
    };
    const TConversionChecks checks(path, sampleRate, soundformats::InspectSoundFile(read, file.Size()), longest,
                                   limit, hint);
    checks.CheckHeader();

    std::string whyNot;
    SoundDecoder* decoder = TheDecoder(whyNot);
    if (!decoder)
        throw DecoderMissing("Cannot convert " + Quoted(path) + ": FFmpeg's decoder could not be loaded (" + whyNot +
                             "). Nothing was written");

    DecoderRequest request;
    request.read = read;
    request.size = file.Size();
    request.sampleRate = sampleRate;
    request.stopAfter = checks.StopAfter();
    request.expected = checks.Expected();
    request.refuseStatedTooLong = !checks.StatesLength();
    DecoderRun run = decoder->Run(request, calls);
    if (run.readError) std::rethrow_exception(run.readError);
    file.Close();
    if (run.end != DecoderRun::End::Finished) checks.RefuseRun(run);
    DecodedFile decoded;
    decoded.sourceRate = run.sourceRate;
    decoded.sourceChannels = run.sourceChannels;
    decoded.samples = checks.SoundOf(std::move(run));
    return decoded;
}

}  // namespace

std::vector<std::int16_t> DecodeSoundFile(const std::filesystem::path& path, std::uint32_t sampleRate,
                                          const ConversionCalls& calls, const std::string& tooLongHint) {
    return Decode(path, sampleRate, calls, vagcodec::MaxSamplesForImageSize(startsound::SoundLength), {}, tooLongHint)
        .samples;
}

std::uint64_t LongestWholeSound(std::uint32_t sampleRate) {
    return std::min<std::uint64_t>(std::uint64_t{WholeSoundLongestSeconds} * sampleRate,
                                   WholeSoundLargestBytes / sizeof(std::int16_t));
}

std::vector<std::int16_t> DecodeWholeSound(const std::filesystem::path& path, std::uint32_t sampleRate,
                                           const ConversionCalls& calls) {
    const std::uint64_t longest = LongestWholeSound(sampleRate);
    const std::string limit =
        longest < std::uint64_t{WholeSoundLongestSeconds} * sampleRate
            ? "at " + std::to_string(sampleRate) + " Hz the longest sound Quirnel takes is " +
                  SecondsText(longest, sampleRate, Rounding::Down) + " s (64 MiB of samples)"
            : "the longest sound Quirnel takes is 10 minutes";
    return Decode(path, sampleRate, calls, longest, limit).samples;
}

SoundFileInfo ReadSoundFileInfo(const std::filesystem::path& path) {
    SoundFileInfo info;
    DecodedFile decoded = Decode(path, InfoSampleRate, {}, std::uint64_t{InfoLongestSeconds} * InfoSampleRate);
    info.sampleRate = decoded.sourceRate;
    info.channels = decoded.sourceChannels;
    info.samples = decoded.samples.size();
    info.loudness = MeasureLoudness(decoded.samples, InfoSampleRate);
    return info;
}

loudness::Loudness MeasureLoudness(std::span<const std::int16_t> samples, std::uint32_t sampleRate) {
    std::string whyNot;
    SoundDecoder* decoder = TheDecoder(whyNot);
    if (!decoder) {
        loudness::Loudness missing;
        missing.why = "FFmpeg's decoder could not be loaded (" + whyNot + ")";
        return missing;
    }
    return decoder->Measure(samples, sampleRate);
}

// The rate of the sound the conversion replaces; 44100 Hz when it gives none.
// A rate outside the plausible range is refused: converted to it, a sound
// would be nonsense, or nothing at all.
std::uint32_t SampleRateOfSoundIn(const std::filesystem::path& opening, const std::filesystem::path& soundFile) {
    const std::optional<vagcodec::VagHeader> header = vagcodec::ParseVagHeader(startsound::ReadFirstCopy(opening));
    if (!header || header->sampleRate == 0) return DefaultSampleRate;
    if (!vagcodec::IsPlausibleRate(header->sampleRate))
        throw std::runtime_error("Cannot convert " + Quoted(soundFile) + ": the sound in " + Quoted(opening) +
                                 " gives a sample rate of " + std::to_string(header->sampleRate) +
                                 " Hz, which is not plausible (" + std::to_string(vagcodec::LowestPlausibleRate) +
                                 " to " + std::to_string(vagcodec::HighestPlausibleRate) +
                                 " Hz). Nothing was written.");
    return header->sampleRate;
}

namespace {

// The samples decoded by decode, their image when they fit, and the log's line.
template <typename Decode>
ConvertedSound Converted(const std::filesystem::path& opening, const std::filesystem::path& soundFile, Decode decode) {
    ConvertedSound converted;
    converted.sampleRate = SampleRateOfSoundIn(opening, soundFile);
    converted.samples = decode(converted.sampleRate);
    if (converted.samples.size() <= vagcodec::MaxSamplesForImageSize(startsound::SoundLength)) {
        converted.image = vagcodec::EncodeVag(converted.samples, converted.sampleRate, "ColdBoot.aif");
        converted.image.resize(startsound::SoundLength, 0);
    }
    converted.description = "Converted " + fileio::DisplayPath(soundFile.filename()) + ": " +
                            SecondsText(converted.samples.size(), converted.sampleRate) + " s at " +
                            std::to_string(converted.sampleRate) + " Hz";
    return converted;
}

}  // namespace

ConvertedSound ConvertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                const ConversionCalls& calls) {
    return Converted(opening, soundFile,
                     [&](std::uint32_t rate) { return DecodeSoundFile(soundFile, rate, calls); });
}

ConvertedSound ConvertWholeSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                     const ConversionCalls& calls) {
    return Converted(opening, soundFile,
                     [&](std::uint32_t rate) { return DecodeWholeSound(soundFile, rate, calls); });
}

startsound::InsertOutcome InsertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                          const startsound::Log& log, const startsound::Confirm& confirm,
                                          const std::filesystem::path& backupsFolder, const ConversionCalls& calls) {
    const ConvertedSound converted = ConvertSoundFile(opening, soundFile, calls);
    log(converted.description);
    return startsound::InsertSoundImage(opening, converted.image, log, confirm, backupsFolder);
}

}  // namespace soundconversion
