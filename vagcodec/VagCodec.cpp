#include "vagcodec/VagCodec.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "vagcodec/VagHeader.h"

namespace vagcodec {
namespace {

// The prediction filters: a weighs the sample before, b the one before that,
// both in 64ths.
struct Filter {
    int a, b;
};
constexpr std::array<Filter, 5> Filters = {{{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}}};
constexpr int MaxShift = 12;   // the encoder never writes more; see ScaledNibble
constexpr std::size_t FlagsAt = 1, NibblesAt = 2;

int Clamp16(int value) { return std::clamp(value, -32768, 32767); }

// The two samples a prediction is made from, carried from block to block.
struct History {
    int s1 = 0, s2 = 0;
    void Push(int sample) {
        s2 = s1;
        s1 = sample;
    }
};

int Predict(const Filter& filter, const History& history) {
    return (history.s1 * filter.a + history.s2 * filter.b + 32) >> 6;
}

// The nibble's contribution: nibble << (12 - shift). Shifts of 13 to 15 are
// not written by any encoder; they scale down further, as ffmpeg reads them.
int ScaledNibble(int nibble, int shift) { return (nibble * 4096) >> shift; }

int NibbleAt(std::span<const unsigned char> block, std::size_t index) {
    const unsigned char byte = block[NibblesAt + index / 2];
    const int nibble = index % 2 == 0 ? byte & 0x0F : byte >> 4;
    return nibble >= 8 ? nibble - 16 : nibble;
}

}  // namespace

std::optional<DecodedSound> DecodeVag(std::span<const unsigned char> image) {
    const auto header = ParseVagHeader(image);
    if (!header) return std::nullopt;
    const auto data = image.subspan(HeaderSize, std::min<std::size_t>(image.size() - HeaderSize, header->dataSize));
    DecodedSound sound;
    sound.sampleRate = header->sampleRate;
    sound.samples.reserve(data.size() / BlockSize * SamplesPerBlock);
    History history;
    for (std::size_t at = 0; at + BlockSize <= data.size(); at += BlockSize) {
        const auto block = data.subspan(at, BlockSize);
        const unsigned flags = block[FlagsAt];
        const unsigned filterNumber = block[0] >> 4;
        if ((flags & EndMarkerFlags) == EndMarkerFlags || filterNumber >= Filters.size()) break;
        const Filter& filter = Filters[filterNumber];
        const int shift = block[0] & 0x0F;
        for (std::size_t i = 0; i < SamplesPerBlock; ++i) {
            const int sample = Clamp16(ScaledNibble(NibbleAt(block, i), shift) + Predict(filter, history));
            sound.samples.push_back(static_cast<std::int16_t>(sample));
            history.Push(sample);
        }
        if (flags & EndFlag) break;
    }
    return sound;
}

std::size_t EncodedImageSize(std::size_t sampleCount) {
    const std::size_t dataBlocks = 1 + (sampleCount + SamplesPerBlock - 1) / SamplesPerBlock;
    return HeaderSize + dataBlocks * BlockSize;
}

std::size_t MaxSamplesForImageSize(std::size_t imageBytes) {
    if (imageBytes < EncodedImageSize(0)) return 0;
    const std::size_t soundBlocks = (imageBytes - HeaderSize) / BlockSize - 1;   // all but the silent one
    return soundBlocks * SamplesPerBlock;
}

namespace {

using BlockSamples = std::array<int, SamplesPerBlock>;
using BlockNibbles = std::array<int, SamplesPerBlock>;

// One way to code a block: its filter, shift and nibbles, the squared error
// they leave, and the history the next block starts from.
struct BlockChoice {
    int filter = 0, shift = 0;
    BlockNibbles nibbles{};
    std::int64_t error = std::numeric_limits<std::int64_t>::max();
    History end;
};

// Codes the block with one filter and shift, each nibble rounded to the
// nearest the decoder can give from the samples it decoded before (so the
// error of each sample is fed forward into the next predictions). Gives up
// and returns false as soon as the error reaches giveUpAt.
bool CodeGreedily(const BlockSamples& target, int filterNumber, int shift, History history, std::int64_t giveUpAt,
                  BlockChoice& out) {
    const Filter& filter = Filters[static_cast<std::size_t>(filterNumber)];
    const int step = MaxShift - shift;
    const int half = (1 << step) >> 1;
    std::int64_t error = 0;
    BlockNibbles nibbles;
    for (std::size_t i = 0; i < SamplesPerBlock; ++i) {
        const int prediction = Predict(filter, history);
        const int nibble = std::clamp((target[i] - prediction + half) >> step, -8, 7);
        const int sample = Clamp16(prediction + nibble * (1 << step));
        const std::int64_t miss = target[i] - sample;
        error += miss * miss;
        if (error >= giveUpAt) return false;
        nibbles[i] = nibble;
        history.Push(sample);
    }
    out.filter = filterNumber;
    out.shift = shift;
    out.nibbles = nibbles;
    out.error = error;
    out.end = history;
    return true;
}

BlockChoice FullSearch(const BlockSamples& target, const History& history) {
    BlockChoice best;
    for (int filter = 0; filter < static_cast<int>(Filters.size()); ++filter)
        for (int shift = 0; shift <= MaxShift; ++shift) CodeGreedily(target, filter, shift, history, best.error, best);
    return best;
}

void WriteBlock(const BlockChoice& choice, unsigned char flags, unsigned char* out) {
    out[0] = static_cast<unsigned char>(choice.filter << 4 | choice.shift);
    out[FlagsAt] = flags;
    for (std::size_t i = 0; i < SamplesPerBlock; i += 2)
        out[NibblesAt + i / 2] = static_cast<unsigned char>((choice.nibbles[i] & 0x0F) | (choice.nibbles[i + 1] & 0x0F) << 4);
}

}  // namespace

std::vector<unsigned char> EncodeVag(std::span<const std::int16_t> samples, std::uint32_t sampleRate,
                                     std::string_view name) {
    const std::size_t imageSize = EncodedImageSize(samples.size());
    if (imageSize - HeaderSize > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("sound too long for a VAG image");
    VagHeader header;
    header.dataSize = static_cast<std::uint32_t>(imageSize - HeaderSize);
    header.sampleRate = sampleRate;
    std::copy_n(name.begin(), std::min(name.size(), header.name.size()), header.name.begin());

    std::vector<unsigned char> image(imageSize, 0);   // the leading block stays silent
    const auto headerBytes = MakeVagHeader(header);
    std::copy(headerBytes.begin(), headerBytes.end(), image.begin());

    unsigned char* out = image.data() + HeaderSize + BlockSize;
    History history;
    for (std::size_t at = 0; at < samples.size(); at += SamplesPerBlock, out += BlockSize) {
        BlockSamples target{};   // a short last block is filled up with silence
        for (std::size_t i = 0; i < SamplesPerBlock && at + i < samples.size(); ++i) target[i] = samples[at + i];
        const BlockChoice choice = FullSearch(target, history);
        WriteBlock(choice, 0, out);
        history = choice.end;
    }
    image[image.size() - BlockSize + FlagsAt] = EndFlag;   // on the silent block when there is no sound
    return image;
}

}  // namespace vagcodec
