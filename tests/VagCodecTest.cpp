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

// ---------------------------------------------------------------- header

TEST(VagHeaderTest, MakesAndParsesTheBigEndianFields) {
    VagHeader header;
    header.dataSize = 0x00018A00;
    header.sampleRate = 44100;
    const std::string name = "ColdBoot.aif";
    std::copy(name.begin(), name.end(), header.name.begin());

    const auto bytes = MakeVagHeader(header);
    Bytes expected(HeaderSize, 0);
    Put(expected, 0, {'V', 'A', 'G', 'p', 0, 0, 0, 0x20});
    Put(expected, 12, {0x00, 0x01, 0x8A, 0x00, 0x00, 0x00, 0xAC, 0x44});
    Put(expected, 32, Bytes(name.begin(), name.end()));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);

    const auto parsed = ParseVagHeader(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, 0x20u);
    EXPECT_EQ(parsed->dataSize, 0x00018A00u);
    EXPECT_EQ(parsed->sampleRate, 44100u);
    EXPECT_EQ(NameText(*parsed), name);
}

TEST(VagHeaderTest, ReadsAnyVersionAndAFullSixteenByteName) {
    Bytes bytes(HeaderSize + 3, 0x41);   // the reserved bytes and a name of 16 'A's, no terminator
    Put(bytes, 0, {'V', 'A', 'G', 'p', 0, 0, 0, 3});
    const auto parsed = ParseVagHeader(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, 3u);
    EXPECT_EQ(parsed->dataSize, 0x41414141u);
    EXPECT_EQ(NameText(*parsed), std::string(16, 'A'));
}

TEST(VagHeaderTest, NoHeaderWithoutMagicOrWhenShort) {
    Bytes header(HeaderSize, 0);
    Put(header, 0, {'V', 'A', 'G', 'p'});
    EXPECT_TRUE(StartsWithVagMagic(header));
    EXPECT_TRUE(ParseVagHeader(header));
    EXPECT_FALSE(ParseVagHeader(Slice(header, 0, HeaderSize - 1)));
    EXPECT_TRUE(StartsWithVagMagic(Slice(header, 0, 4)));
    EXPECT_FALSE(StartsWithVagMagic(Slice(header, 0, 3)));
    for (const Bytes& magic : {Bytes{'V', 'A', 'G', 'P'}, Bytes{'p', 'G', 'A', 'V'}, Bytes{'R', 'I', 'F', 'F'}}) {
        Bytes other = header;
        Put(other, 0, magic);
        EXPECT_FALSE(StartsWithVagMagic(other));
        EXPECT_FALSE(ParseVagHeader(other));
    }
}

// -------------------------------------------------------------- decoding

struct Block {
    int filter = 0, shift = 12;
    unsigned char flags = 0;
    std::vector<int> nibbles;   // the first ones; the rest are 0
};

Bytes BlockBytes(const Block& block) {
    Bytes bytes(BlockSize, 0);
    bytes[0] = static_cast<unsigned char>(block.filter << 4 | block.shift);
    bytes[1] = block.flags;
    for (std::size_t i = 0; i < block.nibbles.size(); ++i)
        bytes[2 + i / 2] |= static_cast<unsigned char>((block.nibbles[i] & 0x0F) << (i % 2 * 4));
    return bytes;
}

Bytes VagImage(const Bytes& data, std::uint32_t dataSize, std::uint32_t sampleRate = 22050) {
    VagHeader header;
    header.dataSize = dataSize;
    header.sampleRate = sampleRate;
    const auto headerBytes = MakeVagHeader(header);
    Bytes image(headerBytes.begin(), headerBytes.end());
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

Bytes VagImage(const std::vector<Block>& blocks) {
    Bytes data;
    for (const Block& block : blocks) {
        const Bytes bytes = BlockBytes(block);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return VagImage(data, static_cast<std::uint32_t>(data.size()));
}

// A filter-0 block that ends on the given nibbles, so that the next block
// starts from a known history.
Block EndingWith(int shift, const std::vector<int>& last) {
    Block block{0, shift, 0, std::vector<int>(SamplesPerBlock - last.size(), 0)};
    block.nibbles.insert(block.nibbles.end(), last.begin(), last.end());
    return block;
}
// Two nibbles at shift 4, each worth 256.
Block LeadIn(int before, int last) { return EndingWith(4, {before, last}); }

struct ArithmeticCase {
    const char* what;
    std::vector<Block> blocks;
    std::vector<int> lastBlock;   // the 28 samples the last block decodes to
};

// Expected samples worked out by hand from the format: the nibble times
// 2^(12 - shift), plus ((s1 * a + s2 * b + 32) >> 6), clamped to 16 bits.
TEST(VagDecodingTest, EachFilterShiftAndClampAsTheFormatReads) {
    auto row = [](std::vector<int> start) {
        start.resize(28, 0);
        return start;
    };
    const std::vector<ArithmeticCase> cases = {
        {"filter 0, shift 12: the nibbles themselves", {{0, 12, 0, {1, -1, 7, -8, 0, 3, -5, 2}}},
         row({1, -1, 7, -8, 0, 3, -5, 2})},
        {"filter 0, shift 0: times 4096, to the ends of 16 bits", {{0, 0, 0, {7, -8, 1, -1, 0, -2}}},
         row({28672, -32768, 4096, -4096, 0, -8192})},
        {"filter 0, shift 8", {{0, 8, 0, {1, -1, 7, -8}}}, row({16, -16, 112, -128})},
        {"shift 13 scales down, rounding toward minus infinity", {{0, 13, 0, {7, -8, 1, -1}}}, row({3, -4, 0, -1})},
        {"shift 15", {{0, 15, 0, {7, -8, 1, -1}}}, row({0, -1, 0, -1})},
        {"filter 1 from the history of the block before", {LeadIn(0, 4), {1, 12, 0, {0, 0, 0, 0, 0, 0, 3, -2}}},
         {960, 900, 844, 791, 742, 696, 656, 613, 575, 539, 505, 473, 443, 415,
          389, 365, 342, 321, 301, 282, 264, 248, 233, 218, 204, 191, 179, 168}},
        {"filter 2", {LeadIn(-3, 4), {2, 12, 0, {0, 0, 0, 0, 0, 0, 0, 0, -7}}},
         {2464, 3596, 4460, 5092, 5526, 5792, 5918, 5928, 5837, 5672, 5449, 5183, 4886, 4568,
          4238, 3904, 3572, 3246, 2930, 2627, 2340, 2070, 1818, 1585, 1371, 1176, 999,  840}},
        {"filter 3", {LeadIn(2, -4), {3, 12, 0, {}}},
         {-2008, -2195, -1635, -617, 460,  1235, 1496, 1229, 596,  -144, -733, -999, -900, -520,
          -23,   412,   651,   643,  425,  98,   -215, -413, -448, -331, -122, 98,   255,  306}},
        {"filter 4", {LeadIn(2, 5), {4, 12, 0, {}}},
         {1960, 2536, 2997, 3336, 3550, 3640, 3611,  3471,  3231,  2905,  2509,  2059,  1573,  1068,
          561,  68,   -396, -819, -1190, -1501, -1746, -1921, -2025, -2059, -2027, -1934, -1786, -1591}},
        {"filter 4 with nibbles at shift 6", {LeadIn(1, -1), {4, 6, 0, {7, -8, 3, -3, 1, -1}}},
         {-280,  -806,  -1082, -1499, -1779, -2050, -2240, -2348, -2376, -2328, -2210, -2030, -1798, -1524,
          -1219, -895,  -563,  -234,  82,    376,   640,   868,   1055,  1197,  1293,  1343,  1348,  1311}},
        {"the prediction rounds: 60 64ths of 1 stay 1", {EndingWith(12, {1}), {1, 12, 0, {}}}, std::vector<int>(28, 1)},
        {"and 60 64ths of -1 stay -1", {EndingWith(12, {-1}), {1, 12, 0, {}}}, std::vector<int>(28, -1)},
        {"clamped at both ends, and the history holds the clamped sample",
         {EndingWith(0, {7}), {4, 0, 0, {7, 7, -8, -8, -8, -8}}},
         {32767,  32767,  -1025,  -32768, -32768, -32768, -31744, -29792, -27031, -23598,
          -19642, -15319, -10787, -6201,  -1708,  2558,   6477,   9949,   12893,  15250,
          16983,  18077,  18538,  18391,  17678,  16457,  14798,  12780}},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sound = DecodeVag(VagImage(c.blocks));
        ASSERT_TRUE(sound);
        ASSERT_EQ(sound->samples.size(), c.blocks.size() * SamplesPerBlock);
        const Samples last(sound->samples.end() - SamplesPerBlock, sound->samples.end());
        EXPECT_EQ(std::vector<int>(last.begin(), last.end()), c.lastBlock);
    }
}

// Which blocks a decoding reached: every block below starts with its own
// number as a filter-0 sample, so the decoded samples name their blocks.
std::vector<int> BlockNumbersDecoded(const Bytes& image) {
    const auto sound = DecodeVag(image);
    if (!sound) return {-1};
    EXPECT_EQ(sound->samples.size() % SamplesPerBlock, 0u);
    std::vector<int> numbers;
    for (std::size_t at = 0; at < sound->samples.size(); at += SamplesPerBlock) numbers.push_back(sound->samples[at]);
    return numbers;
}

Bytes NumberedBlocks(const std::vector<unsigned char>& flags) {
    Bytes data;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const Bytes block = BlockBytes({0, 12, flags[i], {static_cast<int>(i) + 1}});
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}

struct EndCase {
    const char* what;
    std::vector<unsigned char> flags;   // one block each
    std::uint32_t dataSize;             // the header's data size
    std::size_t cutBytes;               // taken off the end of the image
    std::vector<int> blocksDecoded;
};

TEST(VagDecodingTest, EndsAtTheEndFlagTheDataSizeOrTheImageEnd) {
    const std::vector<EndCase> cases = {
        {"no end flag: every block of the data size", {0, 0, 0}, 48, 0, {1, 2, 3}},
        {"the end-flagged block is the last one decoded", {0, 1, 0}, 48, 0, {1, 2}},
        {"end and repeat (0x03) end it too", {0, 3, 0}, 48, 0, {1, 2}},
        {"an end flag on the first block", {1, 0}, 32, 0, {1}},
        {"loop start and repeat without the end bit go on", {4, 2, 6, 0}, 64, 0, {1, 2, 3, 4}},
        {"an end marker (0x07) ends without samples of its own", {0, 7, 0}, 48, 0, {1}},
        {"a data size shorter than the image", {0, 0, 0}, 32, 0, {1, 2}},
        {"a data size that ends inside a block", {0, 0, 0}, 40, 0, {1, 2}},
        {"a data size of 0", {0, 0}, 0, 0, {}},
        {"an image cut short inside its last block", {0, 0, 0}, 48, 8, {1, 2}},
        {"an image cut short with its end flag", {0, 0, 1}, 48, 1, {1, 2}},
        {"an image cut inside its first block", {0, 0}, 32, 17, {}},
        {"a data size beyond the image", {0, 0, 0}, 4800, 0, {1, 2, 3}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = VagImage(NumberedBlocks(c.flags), c.dataSize);
        image.resize(image.size() - c.cutBytes);
        EXPECT_EQ(BlockNumbersDecoded(image), c.blocksDecoded);
    }
}

TEST(VagDecodingTest, AnUnknownFilterEndsTheData) {
    Bytes data = NumberedBlocks({0, 0, 0});
    for (unsigned char filter : {5, 15}) {
        data[BlockSize] = static_cast<unsigned char>(filter << 4 | 12);
        EXPECT_EQ(BlockNumbersDecoded(VagImage(data, 48)), std::vector<int>{1});
    }
}

TEST(VagDecodingTest, GivesTheSampleRateAndNothingWithoutAHeader) {
    const Bytes image = VagImage(NumberedBlocks({0}), 16, 8000);
    const auto sound = DecodeVag(image);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sampleRate, 8000u);
    EXPECT_EQ(sound->samples.size(), SamplesPerBlock);

    const auto headerOnly = DecodeVag(Slice(image, 0, HeaderSize));
    ASSERT_TRUE(headerOnly);
    EXPECT_EQ(headerOnly->sampleRate, 8000u);
    EXPECT_TRUE(headerOnly->samples.empty());

    EXPECT_FALSE(DecodeVag({}));
    EXPECT_FALSE(DecodeVag(Slice(image, 0, HeaderSize - 1)));
    Bytes riff = image;
    Put(riff, 0, {'R', 'I', 'F', 'F'});
    EXPECT_FALSE(DecodeVag(riff));
    EXPECT_FALSE(DecodeVag(Bytes(SamplesPerBlock * 100, 0)));
}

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
