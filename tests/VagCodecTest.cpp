/*
 * Tests the VAG header writer and reader and the decoder: the big-endian header fields and the
 * magic check, the sample arithmetic of each filter and shift against samples worked out by hand,
 * where decoding stops, and what DecodeVag gives without a header. Block and BlockBytes lay out
 * one 16-byte block, VagImage puts a header before the blocks, and NumberedBlocks with
 * BlockNumbersDecoded let a test read off which blocks a decoding reached. MakeVagHeader writes
 * version 0x20 by itself, which the first test checks.
 */
#include <gtest/gtest.h>

#include <string>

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
    // Offset 12 holds the data size and offset 16 the sample rate, both most significant byte
    // first: 44100 is 0x0000AC44.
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
    // The data size is read from four 'A' bytes, so any value there is taken as it stands.
    EXPECT_EQ(parsed->dataSize, 0x41414141u);
    EXPECT_EQ(NameText(*parsed), std::string(16, 'A'));
}

TEST(VagHeaderTest, NoHeaderWithoutMagicOrWhenShort) {
    Bytes header(HeaderSize, 0);
    Put(header, 0, {'V', 'A', 'G', 'p'});
    EXPECT_TRUE(StartsWithVagMagic(header));
    EXPECT_TRUE(ParseVagHeader(header));
    // A header needs all HeaderSize bytes, while the magic check needs only the first four.
    EXPECT_FALSE(ParseVagHeader(Slice(header, 0, HeaderSize - 1)));
    EXPECT_TRUE(StartsWithVagMagic(Slice(header, 0, 4)));
    EXPECT_FALSE(StartsWithVagMagic(Slice(header, 0, 3)));
    // A change of case, the reversed order and another format's magic must all be refused.
    for (const Bytes& magic : {Bytes{'V', 'A', 'G', 'P'}, Bytes{'p', 'G', 'A', 'V'}, Bytes{'R', 'I', 'F', 'F'}}) {
        Bytes other = header;
        Put(other, 0, magic);
        EXPECT_FALSE(StartsWithVagMagic(other));
        EXPECT_FALSE(ParseVagHeader(other));
    }
}

// -------------------------------------------------------------- decoding

struct Block {
    // Shift 12 scales a nibble by 2^(12 - 12) = 1, so by default a filter-0 sample equals its
    // nibble.
    int filter = 0, shift = 12;
    unsigned char flags = 0;
    std::vector<int> nibbles;   // the first ones; the rest are 0
};

Bytes BlockBytes(const Block& block) {
    Bytes bytes(BlockSize, 0);
    // The high four bits of byte 0 hold the filter and the low four the shift.
    bytes[0] = static_cast<unsigned char>(block.filter << 4 | block.shift);
    bytes[1] = block.flags;
    // Nibble i goes into byte 2 + i / 2, the low four bits for even i and the high four for odd i.
    // The mask keeps a negative nibble's two's-complement bits, so -1 is stored as 0xF.
    for (std::size_t i = 0; i < block.nibbles.size(); ++i)
        bytes[2 + i / 2] |= static_cast<unsigned char>((block.nibbles[i] & 0x0F) << (i % 2 * 4));
    return bytes;
}

// The data size is a separate parameter so that a test can give a header size that disagrees with
// the bytes that follow.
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
    // Here the header's data size is exactly the bytes of the blocks given.
    return VagImage(data, static_cast<std::uint32_t>(data.size()));
}

// A filter-0 block that ends on the given nibbles, so that the next block
// starts from a known history.
Block EndingWith(int shift, const std::vector<int>& last) {
    // Zero nibbles fill the front, so the block's last samples, the history for the next block,
    // are the given ones.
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
    // Pads the expected samples with zeros to the 28 of a block.
    auto row = [](std::vector<int> start) {
        start.resize(28, 0);
        return start;
    };
    // For filter 1, LeadIn(0, 4) leaves s1 = 4 * 256 = 1024 and s2 = 0, so the first sample is
    // (1024 * 60 + 32) >> 6 = 961 >> 1... that is, 61472 / 64 = 960.5, floored to 960. For the
    // clamp case, 7 at shift 0 is 28672; the next two samples overflow to 32767, and -8 then gives
    // -32768 + ((32767 * 122 - 32767 * 60 + 32) >> 6) = -1025, which shows the clamped value was
    // kept as history.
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
        // Only the last block is compared; the earlier ones serve to set its history.
        const Samples last(sound->samples.end() - SamplesPerBlock, sound->samples.end());
        EXPECT_EQ(std::vector<int>(last.begin(), last.end()), c.lastBlock);
    }
}

// Which blocks a decoding reached: every block below starts with its own
// number as a filter-0 sample, so the decoded samples name their blocks.
std::vector<int> BlockNumbersDecoded(const Bytes& image) {
    // {-1} marks a failed decoding, which keeps it apart from a decoding with no blocks.
    const auto sound = DecodeVag(image);
    if (!sound) return {-1};
    EXPECT_EQ(sound->samples.size() % SamplesPerBlock, 0u);
    std::vector<int> numbers;
    // A filter-0, shift-12 block's first sample is its first nibble, which NumberedBlocks sets to
    // the block's number.
    for (std::size_t at = 0; at < sound->samples.size(); at += SamplesPerBlock) numbers.push_back(sound->samples[at]);
    return numbers;
}

Bytes NumberedBlocks(const std::vector<unsigned char>& flags) {
    Bytes data;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // The number is held in one nibble, so this numbering works for at most 7 blocks.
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
    // Blocks are 16 bytes, so 48 bytes cover three. A size of 40 ends inside the third block, and
    // only two blocks decode. Taking 17 bytes off a 32-byte image leaves 15 bytes of the first
    // block, so nothing decodes. An 0x07 block adds no samples of its own.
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
        // Cuts cutBytes off the end while the header's data size stays unchanged.
        image.resize(image.size() - c.cutBytes);
        EXPECT_EQ(BlockNumbersDecoded(image), c.blocksDecoded);
    }
}

TEST(VagDecodingTest, AnUnknownFilterEndsTheData) {
    Bytes data = NumberedBlocks({0, 0, 0});
    for (unsigned char filter : {5, 15}) {
        // Overwrites byte 0 of the second block with an unknown filter and keeps shift 12. The
        // same data serves both filters, because each pass replaces that byte.
        data[BlockSize] = static_cast<unsigned char>(filter << 4 | 12);
        EXPECT_EQ(BlockNumbersDecoded(VagImage(data, 48)), std::vector<int>{1});
    }
}

TEST(VagDecodingTest, GivesTheSampleRateAndNothingWithoutAHeader) {
    // One block and a data size of 16 at 8000 Hz give one block's samples at that rate.
    const Bytes image = VagImage(NumberedBlocks({0}), 16, 8000);
    const auto sound = DecodeVag(image);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sampleRate, 8000u);
    EXPECT_EQ(sound->samples.size(), SamplesPerBlock);

    // A header with no data still decodes, to the rate with no samples.
    const auto headerOnly = DecodeVag(Slice(image, 0, HeaderSize));
    ASSERT_TRUE(headerOnly);
    EXPECT_EQ(headerOnly->sampleRate, 8000u);
    EXPECT_TRUE(headerOnly->samples.empty());

    EXPECT_FALSE(DecodeVag({}));
    EXPECT_FALSE(DecodeVag(Slice(image, 0, HeaderSize - 1)));
    Bytes riff = image;
    Put(riff, 0, {'R', 'I', 'F', 'F'});
    EXPECT_FALSE(DecodeVag(riff));
    // Zero bytes without the magic give no sound, however many there are.
    EXPECT_FALSE(DecodeVag(Bytes(SamplesPerBlock * 100, 0)));
}

}  // namespace
