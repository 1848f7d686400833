#include "app/SoundFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QAudioDecoder>
#include <QAudioFormat>
#include <QBuffer>
#include <QEventLoop>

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

// A sample of any of Qt's formats as a value from -1 to 1.
float SampleValue(const unsigned char* at, QAudioFormat::SampleFormat format) {
    const auto load = [at](auto value) {
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    switch (format) {
        case QAudioFormat::UInt8: return (*at - 128) / 128.0f;
        case QAudioFormat::Int16: return load(std::int16_t{}) / 32768.0f;
        case QAudioFormat::Int32: return static_cast<float>(load(std::int32_t{}) / 2147483648.0);
        case QAudioFormat::Float: return load(0.0f);
        default: return 0;
    }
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

void TMonoMixer::Add(const QAudioBuffer& buffer) {
    const QAudioFormat format = buffer.format();
    const int channels = format.channelCount(), bytes = format.bytesPerSample();
    if (!buffer.isValid() || channels < 1 || bytes < 1) return;
    if (rate_ == 0) rate_ = format.sampleRate();
    const auto* data = buffer.constData<unsigned char>();
    for (qsizetype frame = 0; frame < buffer.frameCount(); ++frame) {
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += SampleValue(data + (frame * channels + channel) * bytes, format.sampleFormat());
        mono_.push_back(sum / channels);
    }
}

std::vector<std::int16_t> TMonoMixer::Samples(std::uint32_t sampleRate) const {
    const auto toSample = [](float value) {
        return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
    };
    std::vector<std::int16_t> samples;
    if (rate_ <= 0 || static_cast<std::uint32_t>(rate_) == sampleRate || mono_.empty()) {
        samples.reserve(mono_.size());
        for (float value : mono_) samples.push_back(toSample(value));
        return samples;
    }
    // Linear interpolation; only a backend that ignores the format asked for needs it.
    const double step = double(rate_) / sampleRate;
    const auto count = static_cast<std::size_t>(std::floor((mono_.size() - 1) / step)) + 1;
    samples.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        const double at = n * step;
        const auto before = static_cast<std::size_t>(at);
        const std::size_t after = std::min(before + 1, mono_.size() - 1);
        const float part = static_cast<float>(at - before);
        samples.push_back(toSample(mono_[before] * (1 - part) + mono_[after] * part));
    }
    return samples;
}

std::vector<std::int16_t> DecodeSoundFile(const std::filesystem::path& path, std::uint32_t sampleRate) {
    QByteArray bytes = ReadWholeFile(path);
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);

    QAudioDecoder decoder;
    if (!decoder.isSupported())
        throw std::runtime_error("Cannot convert " + Quoted(path) +
                                 ": this system has no sound decoder for Qt Multimedia. Nothing was written");
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(sampleRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    decoder.setAudioFormat(format);
    decoder.setSourceDevice(&source);

    TMonoMixer mixer;
    QString error;
    bool ended = false;
    QEventLoop loop;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] { mixer.Add(decoder.read()); });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop, [&] {
        if (error.isEmpty()) error = decoder.errorString().isEmpty() ? QStringLiteral("unknown error")
                                                                      : decoder.errorString();
        ended = true;
        loop.quit();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    decoder.start();
    // Clicks and keys wait until the conversion has ended, as they would for
    // any other handler.
    if (!ended) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    decoder.stop();

    if (!error.isEmpty())
        throw std::runtime_error("Cannot convert " + Quoted(path) + ": " + error.toStdString() +
                                 (error.endsWith(u'.') ? "" : ".") + " Nothing was written");
    return mixer.Samples(sampleRate);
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
                                          const startsound::Log& log, const startsound::Confirm& confirm) {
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
    return startsound::InsertSoundImage(opening, image, log, confirm);
}
