// The codec's encoder: the image it lays out, how close its sound comes back,
// and ffmpeg as an outside reader of its images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/MusicLikeSound.h"
#include "support/TestSupport.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

using namespace testsupport;
using namespace vagcodec;

namespace {

using Samples = std::vector<std::int16_t>;

// -------------------------------------------------------------- encoding

// The squared error of a decoding against the samples encoded: the leading
// silent block is skipped, and the fill of the last block counts against
// silence.
double SquaredError(const Samples& original, const Samples& decoded) {
    EXPECT_EQ(decoded.size(), (EncodedImageSize(original.size()) - HeaderSize) / BlockSize * SamplesPerBlock);
    double error = 0;
    for (std::size_t i = 0; i < SamplesPerBlock && i < decoded.size(); ++i) error += double(decoded[i]) * decoded[i];
    for (std::size_t i = SamplesPerBlock; i < decoded.size(); ++i) {
        const double wanted = i - SamplesPerBlock < original.size() ? original[i - SamplesPerBlock] : 0;
        error += (decoded[i] - wanted) * (decoded[i] - wanted);
    }
    return error;
}

using detail::EncoderSearch;

Samples RoundTrip(const Samples& samples, EncoderSearch search = EncoderSearch::LookAhead) {
    const Bytes image = search == EncoderSearch::LookAhead ? EncodeVag(samples, 44100, "test")
                                                           : detail::EncodeVagWith(search, samples, 44100, "test");
    const auto sound = DecodeVag(image);
    return sound ? sound->samples : Samples{};
}

double SignalToNoise(const Samples& original, const Samples& decoded) {
    double signal = 0;
    for (std::int16_t sample : original) signal += double(sample) * sample;
    return 10 * std::log10(signal / std::max(SquaredError(original, decoded), 1e-9));
}

TEST(VagEncodingTest, ImageLayoutFromHeaderToEndFlag) {
    for (std::size_t count : {0, 1, 27, 28, 29, 56, 300}) {
        SCOPED_TRACE(count);
        const Samples samples(count, 1000);
        const Bytes image = EncodeVag(samples, 32000, "ColdBoot.aif");
        const std::size_t blocks = 1 + (count + 27) / 28;
        ASSERT_EQ(image.size(), HeaderSize + blocks * BlockSize);
        EXPECT_EQ(EncodedImageSize(count), image.size());

        const auto header = ParseVagHeader(image);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->version, 0x20u);
        EXPECT_EQ(header->dataSize, blocks * BlockSize);
        EXPECT_EQ(header->sampleRate, 32000u);
        EXPECT_EQ(NameText(*header), "ColdBoot.aif");
        EXPECT_EQ(Slice(image, 4, 4), (Bytes{0, 0, 0, 0x20}));
        EXPECT_EQ(Slice(image, 8, 4), Bytes(4, 0));
        EXPECT_EQ(Slice(image, 20, 12), Bytes(12, 0));

        Bytes silentBlock(BlockSize, 0);
        silentBlock[1] = count == 0 ? EndFlag : 0;
        EXPECT_EQ(Slice(image, HeaderSize, BlockSize), silentBlock);
        for (std::size_t block = 0; block < blocks; ++block)
            EXPECT_EQ(image[HeaderSize + block * BlockSize + 1], block + 1 == blocks ? EndFlag : 0) << block;

        const auto sound = DecodeVag(image);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->samples.size(), blocks * SamplesPerBlock);
        EXPECT_EQ(Samples(sound->samples.begin(), sound->samples.begin() + SamplesPerBlock), Samples(28, 0));
    }
    const auto header = ParseVagHeader(EncodeVag(Samples(5, 0), 44100, "a name of twenty char"));
    ASSERT_TRUE(header);
    EXPECT_EQ(NameText(*header), "a name of twenty");
}

TEST(VagEncodingTest, RoomSizes) {
    // The cold-boot room holds 6302 blocks: the silent one and 6301 of sound,
    // just over 4 seconds at 44.1 kHz.
    EXPECT_EQ(MaxSamplesForImageSize(100880), 6301u * 28);
    EXPECT_EQ(EncodedImageSize(6301 * 28), 100880u);
    EXPECT_EQ(EncodedImageSize(6301 * 28 + 1), 100896u);
    for (std::size_t room = 0; room < 400; ++room) {
        SCOPED_TRACE(room);
        const std::size_t most = MaxSamplesForImageSize(room);
        if (room < HeaderSize + 2 * BlockSize) {
            EXPECT_EQ(most, 0u);
            continue;
        }
        EXPECT_LE(EncodedImageSize(most), room);
        EXPECT_GT(EncodedImageSize(most + 1), room);
    }
}

// Sounds that the format holds exactly come back exactly: the search must
// find the filter and shift that hold them, and a short last block's fill
// decodes to silence.
TEST(VagEncodingTest, ReproducesExactlyWhatTheFormatHolds) {
    auto cycle = [](std::size_t count, std::vector<int> values) {
        Samples samples(count);
        for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(values[i * 7 % values.size()]);
        return samples;
    };
    const std::vector<std::pair<const char*, Samples>> sounds = {
        {"silence", Samples(100, 0)},
        {"small steps at shift 12", cycle(95, {-8, -3, 0, 1, 7, 5, -1})},
        {"multiples of 4096 at shift 0", cycle(61, {-32768, 28672, 0, 4096, -4096, 12288})},
        {"multiples of 256 at shift 4", cycle(30, {-2048, 1792, 256, -256, 0})},
    };
    for (const auto& [what, samples] : sounds)
        for (EncoderSearch search : {EncoderSearch::FullSearch, EncoderSearch::LookAhead}) {
            SCOPED_TRACE(what);
            EXPECT_EQ(SquaredError(samples, RoundTrip(samples, search)), 0.0) << static_cast<int>(search);
        }
}

TEST(VagEncodingTest, LoudAndNoisySoundsStayClose) {
    Samples square(2000), noise(2000), nyquist(2000);
    std::uint32_t state = 7;
    for (std::size_t i = 0; i < square.size(); ++i) {
        square[i] = (i / 50) % 2 ? 32767 : -32768;
        nyquist[i] = i % 2 ? 30000 : -30000;
        state = state * 1664525u + 1013904223u;
        noise[i] = static_cast<std::int16_t>(state >> 16);
    }
    // Measured 24.0, 27.1 and 23.5 dB: the floors leave a margin, and catch
    // a sample that wraps around instead of clamping.
    EXPECT_GT(SignalToNoise(square, RoundTrip(square)), 22) << "full-scale square";
    EXPECT_GT(SignalToNoise(nyquist, RoundTrip(nyquist)), 25) << "loud tone at half the rate";
    EXPECT_GT(SignalToNoise(noise, RoundTrip(noise)), 21) << "white noise";
}

// Each block on its own, from silence: the look-ahead never leaves more error
// than the full search, and often less.
TEST(VagEncodingTest, LookAheadNeverFallsBehindTheFullSearchOnABlock) {
    std::uint32_t state = 99;
    auto random = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>(state >> 16) - 32768;
    };
    int better = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const int level = 1 << (trial % 16);   // from a whisper to full scale
        const double tone = 0.05 + 0.01 * (trial % 30);
        Samples block(SamplesPerBlock);
        for (std::size_t i = 0; i < block.size(); ++i) {
            const double value = level * (trial % 2 ? std::sin(tone * double(i)) : random() / 32768.0);
            block[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
        }
        const double lookAhead = SquaredError(block, RoundTrip(block, EncoderSearch::LookAhead));
        const double fullSearch = SquaredError(block, RoundTrip(block, EncoderSearch::FullSearch));
        EXPECT_LE(lookAhead, fullSearch);
        better += lookAhead < fullSearch;
    }
    EXPECT_GT(better, 30);   // 61 of the 300 when measured
}

TEST(VagEncodingTest, MusicComesBackBetterThanFromTheFullSearch) {
    const Samples music = MusicLikeSound(4, 44100);
    const double fullSearch = SignalToNoise(music, RoundTrip(music, EncoderSearch::FullSearch));
    const double lookAhead = SignalToNoise(music, RoundTrip(music, EncoderSearch::LookAhead));
    // Measured 42.45 and 42.82 dB.
    EXPECT_GT(fullSearch, 41);
    EXPECT_GT(lookAhead, fullSearch + 0.2);
}

// ------------------------------------------------ ffmpeg as the outside reader

#ifndef _WIN32

// ffmpeg's adpcm_psx decoder differs from the format in its arithmetic
// alone: it truncates the prediction toward zero instead of adding 32 and
// shifting, and keeps the unclamped sample as history. Read with that
// arithmetic, an image must give ffmpeg's samples exactly.
Samples DecodedAsFfmpegDoes(const Bytes& image) {
    const int filters[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
    const auto header = ParseVagHeader(image);
    Samples samples;
    int s1 = 0, s2 = 0;
    for (std::size_t at = HeaderSize; at + BlockSize <= HeaderSize + header->dataSize; at += BlockSize) {
        const int* filter = filters[image[at] >> 4];
        const int shift = image[at] & 0x0F;
        for (std::size_t i = 0; i < SamplesPerBlock; ++i) {
            int nibble = (image[at + 2 + i / 2] >> (i % 2 * 4)) & 0x0F;
            if (nibble >= 8) nibble -= 16;
            const int sample = (nibble * 4096 >> shift) + (s1 * filter[0] + s2 * filter[1]) / 64;
            samples.push_back(static_cast<std::int16_t>(std::clamp(sample, -32768, 32767)));
            s2 = s1;
            s1 = sample;
        }
    }
    return samples;
}

struct WavSound {
    int channels = 0;
    std::uint32_t sampleRate = 0;
    Samples samples;
};

std::uint32_t Little(const Bytes& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

WavSound ReadWav(const Bytes& wav) {
    WavSound sound;
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::string id(reinterpret_cast<const char*>(&wav[at]), 4);
        const std::size_t size = std::min<std::size_t>(Little(wav, at + 4, 4), wav.size() - at - 8);
        if (id == "fmt ") {
            EXPECT_EQ(Little(wav, at + 8, 2), 1u) << "PCM";
            EXPECT_EQ(Little(wav, at + 22, 2), 16u) << "bits";
            sound.channels = static_cast<int>(Little(wav, at + 10, 2));
            sound.sampleRate = Little(wav, at + 12, 4);
        } else if (id == "data") {
            for (std::size_t i = 0; i + 1 < size; i += 2)
                sound.samples.push_back(static_cast<std::int16_t>(Little(wav, at + 8 + i, 2)));
        }
        at += 8 + size + size % 2;
    }
    return sound;
}

TEST(VagFfmpegTest, FfmpegReadsTheEncodersImageAsTheDecoderDoes) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not on the PATH";
    TempDir dir;
    const Samples music = MusicLikeSound(1.5, 22050);
    const Bytes image = EncodeVag(music, 22050, "ColdBoot.aif");
    WriteAll(dir / "sound.vag", image);
    // The format is found from the header alone, as for a user's file.
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + (dir / "sound.vag").string() +
                                "' -f wav -bitexact '" + (dir / "sound.wav").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const WavSound fromFfmpeg = ReadWav(ReadAll(dir / "sound.wav"));
    const auto ours = DecodeVag(image);
    ASSERT_TRUE(ours);

    EXPECT_EQ(fromFfmpeg.channels, 1);
    EXPECT_EQ(fromFfmpeg.sampleRate, 22050u);
    ASSERT_EQ(fromFfmpeg.samples.size(), ours->samples.size());
    EXPECT_EQ(fromFfmpeg.samples, DecodedAsFfmpegDoes(image));

    // Its arithmetic moves samples by a few steps, far below the codec's own
    // error.
    double signal = 0, difference = 0;
    int largest = 0;
    for (std::size_t i = 0; i < ours->samples.size(); ++i) {
        const int apart = ours->samples[i] - fromFfmpeg.samples[i];
        signal += double(ours->samples[i]) * ours->samples[i];
        difference += double(apart) * apart;
        largest = std::max(largest, std::abs(apart));
    }
    EXPECT_LE(largest, 64);
    EXPECT_GT(10 * std::log10(signal / std::max(difference, 1.0)), SignalToNoise(music, ours->samples) + 10);
}

#endif

}  // namespace
