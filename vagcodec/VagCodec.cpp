#include "vagcodec/VagCodec.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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
using BlockNibbles = std::array<std::int8_t, SamplesPerBlock>;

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
// error of each sample is fed forward into the next predictions). Gives up,
// returning false, as soon as the error passes giveUpAfter.
bool CodeGreedily(const BlockSamples& target, int filterNumber, int shift, History history, std::int64_t giveUpAfter,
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
        if (error > giveUpAfter) return false;
        nibbles[i] = static_cast<std::int8_t>(nibble);
        history.Push(sample);
    }
    out.filter = filterNumber;
    out.shift = shift;
    out.nibbles = nibbles;
    out.error = error;
    out.end = history;
    return true;
}

// Of two codings with the same error, the one with the lower filter, then
// the lower shift: the result does not depend on the order of the search.
bool Better(const BlockChoice& challenger, const BlockChoice& holder) {
    if (challenger.error != holder.error) return challenger.error < holder.error;
    return challenger.filter != holder.filter ? challenger.filter < holder.filter : challenger.shift < holder.shift;
}

// The order in which the full search tries filters and shifts. It finds the
// same best as any order, but sooner when a good coding comes first: the
// rest then give up after a few samples. First the previous block's choice
// (sound changes slowly), then each filter from the shift its residuals
// call for outwards.
using SearchOrder = std::array<std::pair<int, int>, Filters.size() * (MaxShift + 1)>;

SearchOrder OrderOfSearch(const BlockSamples& target, const History& history, int lastFilter, int lastShift) {
    SearchOrder order;
    std::size_t count = 0;
    auto add = [&](int filterNumber, int shift) {
        if (count > 0 && filterNumber == lastFilter && shift == lastShift) return;
        if (shift >= 0 && shift <= MaxShift) order[count++] = {filterNumber, shift};
    };
    add(lastFilter, lastShift);
    for (int filterNumber = 0; filterNumber < static_cast<int>(Filters.size()); ++filterNumber) {
        // The largest residual when each sample is predicted from the true
        // ones before it, and the shift that just holds it.
        const Filter& filter = Filters[static_cast<std::size_t>(filterNumber)];
        History exact = history;
        int largest = 0;
        for (int sample : target) {
            largest = std::max(largest, std::abs(sample - Predict(filter, exact)));
            exact.Push(sample);
        }
        int fitting = MaxShift;
        while (fitting > 0 && (7 << (MaxShift - fitting)) < largest) --fitting;
        add(filterNumber, fitting);
        for (int distance = 1; distance <= MaxShift; ++distance) {
            add(filterNumber, fitting - distance);
            add(filterNumber, fitting + distance);
        }
    }
    return order;
}

// Every filter at every shift. Also gives the last coding the winner beat
// (or tied), a good second to search again.
BlockChoice FullSearch(const BlockSamples& target, const History& history, const BlockChoice& last,
                       BlockChoice* runnerUp = nullptr) {
    BlockChoice best;
    for (const auto& [filter, shift] : OrderOfSearch(target, history, last.filter, last.shift)) {
        BlockChoice choice;
        if (!CodeGreedily(target, filter, shift, history, best.error, choice)) continue;
        if (Better(choice, best)) std::swap(choice, best);
        if (runnerUp && Better(choice, *runnerUp)) *runnerUp = choice;
    }
    return best;
}

// The look-ahead search. Rounding each nibble to the nearest is not always
// best: a nibble one step off can leave a history from which the following
// samples are predicted better, or keep a finer shift from overloading. For
// the full search's winner and its runner-up, a beam search over the nibbles
// keeps the four paths (each nibble rounded down or up) with the least error
// so far, and the best whole path wins. The full search's own coding stays
// in the running, so no block comes out worse from the same history. Wider
// beams and more candidates gain little more for their time
// (tools/bench-vag.sh measures it).
constexpr std::size_t BeamWidth = 4;

// Codes the block with one filter and shift along the best path the beam
// finds; replaces best when it has less error.
template <std::size_t Width>
void CodeWithBeam(const BlockSamples& target, int filterNumber, int shift, const History& start, BlockChoice& best) {
    const Filter& filter = Filters[static_cast<std::size_t>(filterNumber)];
    const int step = MaxShift - shift;
    // The paths kept after each sample: their histories and errors, and how
    // each came from a path of the sample before.
    std::array<History, Width> histories;
    std::array<std::int64_t, Width> errors;
    std::array<std::array<std::uint8_t, Width>, SamplesPerBlock> parents;
    std::array<std::array<std::int8_t, Width>, SamplesPerBlock> nibbleAt;
    std::size_t count = 1;
    histories[0] = start;
    errors[0] = 0;

    for (std::size_t i = 0; i < SamplesPerBlock; ++i) {
        // Each path grows by the nibbles just below and above its residual.
        std::array<int, 2 * Width> grownSample, grownNibble;
        std::array<std::int64_t, 2 * Width> grownError;
        std::array<std::size_t, 2 * Width> grownParent;
        std::size_t grown = 0;
        for (std::size_t p = 0; p < count; ++p) {
            const int prediction = Predict(filter, histories[p]);
            const int below = (target[i] - prediction) >> step;
            const int low = std::clamp(below, -8, 7), high = std::clamp(below + 1, -8, 7);
            for (int nibble = low; nibble <= high; ++nibble) {
                const int sample = Clamp16(prediction + nibble * (1 << step));
                const std::int64_t miss = target[i] - sample;
                const std::int64_t error = errors[p] + miss * miss;
                if (error >= best.error) continue;
                grownSample[grown] = sample;
                grownNibble[grown] = nibble;
                grownError[grown] = error;
                grownParent[grown] = p;
                ++grown;
            }
        }
        if (grown == 0) return;   // every path already has more error than the best
        // Keep the best; a path that reaches the same history as a better
        // one has the same future, and goes.
        std::array<std::size_t, 2 * Width> order;
        for (std::size_t g = 0; g < grown; ++g) {
            std::size_t at = g;
            for (; at > 0 && grownError[order[at - 1]] > grownError[g]; --at) order[at] = order[at - 1];
            order[at] = g;
        }
        std::array<History, Width> kept;
        std::size_t keptCount = 0;
        for (std::size_t o = 0; o < grown && keptCount < Width; ++o) {
            const std::size_t pick = order[o];
            const History history{grownSample[pick], histories[grownParent[pick]].s1};
            bool repeated = false;
            for (std::size_t k = 0; k < keptCount; ++k)
                repeated = repeated || (kept[k].s1 == history.s1 && kept[k].s2 == history.s2);
            if (repeated) continue;
            kept[keptCount] = history;
            errors[keptCount] = grownError[pick];
            parents[i][keptCount] = static_cast<std::uint8_t>(grownParent[pick]);
            nibbleAt[i][keptCount] = static_cast<std::int8_t>(grownNibble[pick]);
            ++keptCount;
        }
        histories = kept;
        count = keptCount;
    }
    // The first kept path has the least error.
    best.filter = filterNumber;
    best.shift = shift;
    best.error = errors[0];
    best.end = histories[0];
    for (std::size_t i = SamplesPerBlock, p = 0; i-- > 0;) {
        best.nibbles[i] = nibbleAt[i][p];
        p = parents[i][p];
    }
}

BlockChoice LookAheadSearch(const BlockSamples& target, const History& history, const BlockChoice& last) {
    BlockChoice runnerUp;
    BlockChoice best = FullSearch(target, history, last, &runnerUp);
    const BlockChoice leader = best;
    CodeWithBeam<BeamWidth>(target, leader.filter, leader.shift, history, best);
    if (runnerUp.error != std::numeric_limits<std::int64_t>::max())
        CodeWithBeam<BeamWidth>(target, runnerUp.filter, runnerUp.shift, history, best);
    return best;
}

// The block's bytes but its flags, which stay 0 until the end is marked.
void WriteBlock(const BlockChoice& choice, unsigned char* out) {
    out[0] = static_cast<unsigned char>(choice.filter << 4 | choice.shift);
    for (std::size_t i = 0; i < SamplesPerBlock; i += 2) {
        const int low = choice.nibbles[i] & 0x0F, high = choice.nibbles[i + 1] & 0x0F;
        out[NibblesAt + i / 2] = static_cast<unsigned char>(low | high << 4);
    }
}

}  // namespace

namespace detail {

std::vector<unsigned char> EncodeVagWith(EncoderSearch search, std::span<const std::int16_t> samples,
                                         std::uint32_t sampleRate, std::string_view name) {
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
    BlockChoice last;   // the silent block: filter 0, shift 0, and no history
    for (std::size_t at = 0; at < samples.size(); at += SamplesPerBlock, out += BlockSize) {
        BlockSamples target{};   // a short last block is filled up with silence
        for (std::size_t i = 0; i < SamplesPerBlock && at + i < samples.size(); ++i) target[i] = samples[at + i];
        last = search == EncoderSearch::FullSearch ? FullSearch(target, last.end, last)
                                                   : LookAheadSearch(target, last.end, last);
        WriteBlock(last, out);
    }
    image[image.size() - BlockSize + FlagsAt] = EndFlag;   // on the silent block when there is no sound
    return image;
}

}  // namespace detail

std::vector<unsigned char> EncodeVag(std::span<const std::int16_t> samples, std::uint32_t sampleRate,
                                     std::string_view name) {
    return detail::EncodeVagWith(detail::EncoderSearch::LookAhead, samples, sampleRate, name);
}

}  // namespace vagcodec
