#include "app/SoundFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/SoundOutput.h"
#include "fileio/File.h"
#include "startsound/SoundCopy.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

namespace {

// Far beyond any sound that fits the room, and still a size to hold in memory.
constexpr std::uint64_t LargestSoundFile = 256u << 20;

std::string Quoted(const std::filesystem::path& path) { return "\"" + fileio::DisplayPath(path) + "\""; }

QByteArray ReadWholeFile(const std::filesystem::path& path) {
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    const std::uint64_t size = file.Size();
    if (size > LargestSoundFile)
        throw std::runtime_error(Quoted(path) + " is too big to convert: " + std::to_string(size) +
                                 " bytes. Nothing was written");
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    file.Read(bytes.data(), bytes.size());
    file.Close();
    return bytes;
}

}  // namespace

bool IsSoundFileToConvert(const std::filesystem::path& path) {
    // As UTF-16, which holds every name on every system.
    std::u16string extension = path.extension().u16string();
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (extension != u".wav" && extension != u".flac" && extension != u".ogg" && extension != u".mp3") return false;
    // A VAG under another name goes the way of every VAG.
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    std::array<unsigned char, vagcodec::MagicSize> start{};
    const std::size_t read = file.ReadUpTo(start.data(), start.size());
    file.Close();
    return !vagcodec::StartsWithVagMagic(std::span(start.data(), read));
}

std::vector<std::int16_t> DecodeSoundFile(const std::filesystem::path& path, std::uint32_t sampleRate) {
    const QByteArray bytes = ReadWholeFile(path);
    QString whyNot;
    const std::unique_ptr<TSoundOutput> sound = CreateSoundOutput(&whyNot);
    if (!sound)
        throw std::runtime_error("Cannot convert " + Quoted(path) + ": Qt Multimedia could not be loaded (" +
                                 whyNot.toStdString() + "). Nothing was written");
    TSoundOutput::Decoded decoded = sound->DecodeToMono(bytes, sampleRate);
    if (decoded.noDecoder)
        throw std::runtime_error("Cannot convert " + Quoted(path) +
                                 ": this system has no sound decoder for Qt Multimedia. Nothing was written");
    const QString& error = decoded.error;
    if (!error.isEmpty())
        throw std::runtime_error("Cannot convert " + Quoted(path) + ": " + error.toStdString() +
                                 (error.endsWith(u'.') ? "" : ".") + " Nothing was written");
    return std::move(decoded.samples);
}

namespace {

constexpr std::uint32_t DefaultSampleRate = 44100;

std::uint32_t SampleRateOfSoundIn(const std::filesystem::path& opening) {
    const std::optional<vagcodec::VagHeader> header = vagcodec::ParseVagHeader(startsound::ReadFirstCopy(opening));
    return header && header->sampleRate != 0 ? header->sampleRate : DefaultSampleRate;
}

std::string Seconds(std::size_t samples, std::uint32_t sampleRate, bool roundDown = false) {
    double seconds = double(samples) / sampleRate;
    if (roundDown) seconds = std::floor(seconds * 100) / 100;
    return QString::number(seconds, 'f', 2).toStdString();
}

}  // namespace

startsound::InsertOutcome InsertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                          const startsound::Log& log, const startsound::Confirm& confirm,
                                          const std::filesystem::path& backupsFolder) {
    const std::uint32_t sampleRate = SampleRateOfSoundIn(opening);
    const std::vector<std::int16_t> samples = DecodeSoundFile(soundFile, sampleRate);
    if (samples.empty()) throw std::runtime_error(Quoted(soundFile) + " holds no sound. Nothing was written");
    const std::size_t longest = vagcodec::MaxSamplesForImageSize(startsound::SoundLength);
    if (samples.size() > longest)
        throw std::runtime_error(Quoted(soundFile) + " is " + Seconds(samples.size(), sampleRate) + " s long: at " +
                                 std::to_string(sampleRate) + " Hz the longest sound that fits is " +
                                 Seconds(longest, sampleRate, true) + " s. Nothing was written");

    std::vector<unsigned char> image = vagcodec::EncodeVag(samples, sampleRate, "ColdBoot.aif");
    image.resize(startsound::SoundLength, 0);
    log("Converted " + fileio::DisplayPath(soundFile.filename()) + ": " + Seconds(samples.size(), sampleRate) +
        " s at " + std::to_string(sampleRate) + " Hz");
    return startsound::InsertSoundImage(opening, image, log, confirm, backupsFolder);
}
