#pragma once

// The sounds the sound panel's tests make, and what they hear in a copy.
#include "SoundTest.h"

inline constexpr double Pi = 3.14159265358979323846;

// A sine tone, then as much silence.
inline Samples Tone(double seconds, int rate, double frequency, int amplitude, double silence = 0) {
    Samples samples(static_cast<std::size_t>(std::lround((seconds + silence) * rate)));
    const auto toneEnd = static_cast<std::size_t>(std::lround(seconds * rate));
    for (std::size_t n = 0; n < toneEnd; ++n)
        samples[n] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * Pi * frequency * n / rate)));
    return samples;
}

inline void PutLittleEndian(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A 16-bit PCM WAV file of interleaved frames.
inline Bytes WavFile(const Samples& frames, int channels, int rate) {
    const auto data = static_cast<std::uint32_t>(frames.size() * 2);
    Bytes bytes{'R', 'I', 'F', 'F'};
    PutLittleEndian(bytes, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<unsigned char>(c));
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, channels, 2);
    PutLittleEndian(bytes, rate, 4);
    PutLittleEndian(bytes, rate * channels * 2, 4);
    PutLittleEndian(bytes, channels * 2, 2);
    PutLittleEndian(bytes, 16, 2);
    for (char c : std::string("data")) bytes.push_back(static_cast<unsigned char>(c));
    PutLittleEndian(bytes, data, 4);
    for (std::int16_t sample : frames) PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

// A sound as a copy holds it: the VAG image filled up with zero bytes.
inline Bytes CopyOf(const Samples& samples, std::uint32_t rate) {
    Bytes image = vagcodec::EncodeVag(samples, rate, "ColdBoot.aif");
    image.resize(SoundLength, 0);
    return image;
}

// A synthetic opening_plugin.rco holding the sound, or none (pattern bytes).
inline Bytes OpeningWith(const Samples& samples, std::uint32_t rate) {
    Bytes opening = Pattern(startsound::OpeningFileSize, 31);
    if (!samples.empty()) opening = InsertedOpening(opening, CopyOf(samples, rate));
    return opening;
}

// ffmpeg with the arguments, run to its end: true when it succeeded.
inline bool Ffmpeg(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("ffmpeg"), QStringList{"-loglevel", "error", "-y"} + arguments) == 0;
}

// A sine tone made by ffmpeg, at 1/8 of full scale.
inline QStringList FfmpegTone(double seconds, int rate) {
    return {"-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=440:duration=%1:sample_rate=%2").arg(seconds).arg(rate)};
}

// How a converted tone came out in the first copy.
struct Heard {
    std::uint32_t rate = 0;
    std::size_t samples = 0;
    int peak = 0;
    int crossings = 0;  // upward crossings: a 440 Hz tone of a second has 440
};

inline Heard Listen(const Bytes& opening) {
    const auto sound = vagcodec::DecodeVag(std::span(opening).subspan(SoundStart, SoundLength));
    if (!sound) return {};
    Heard heard{sound->sampleRate, sound->samples.size()};
    for (std::int16_t sample : sound->samples) heard.peak = std::max(heard.peak, std::abs(int{sample}));
    // From below a quarter of the peak to above it: noise near silence does not count.
    bool low = false;
    for (std::int16_t sample : sound->samples) {
        if (sample < -heard.peak / 4) low = true;
        if (low && sample > heard.peak / 4) {
            low = false;
            ++heard.crossings;
        }
    }
    return heard;
}
