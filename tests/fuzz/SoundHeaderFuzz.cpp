// libFuzzer target: any bytes, read as a sound file's header (WAV chunks, an
// MP3's tags, the lengths a FLAC and an Ogg Vorbis state), end in facts
// within the readers' bounds: a bounded number of reads, never one of
// nothing or into no buffer, at most the header's bytes and the Ogg tail,
// and any stated length within a day at a rate that is not 0.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "soundformats/SoundFacts.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace soundformats;
    const ReadAt memory = ReadFromMemory(std::span(data, size));
    std::uint64_t reads = 0, bytes = 0;
    const ReadAt counted = [&](std::uint64_t offset, unsigned char* into, std::size_t wanted) {
        Check(into != nullptr && wanted > 0);
        ++reads;
        bytes += wanted;
        return memory(offset, into, wanted);
    };
    const SoundFacts facts = InspectSoundFile(counted, size);
    // The WAV walk's chunks, two reads for the format chunk, and a few more for each other format.
    Check(reads <= 2 * MaxWavChunks + 32);
    Check(bytes <= 64 * 1024 + 16 * 1024);
    Check((facts.verdict == SoundFacts::Verdict::Decode) == facts.why.empty() ||
          facts.format != SoundFormat::Wav);
    if (facts.stated) {
        Check(facts.stated->sampleRate != 0);
        Check(facts.stated->samples / facts.stated->sampleRate < MaxStatedSeconds);
        Check(AtRate(facts.stated->samples, facts.stated->sampleRate, 96000) < ~std::uint64_t{0});
        Check(!SecondsText(facts.stated->samples, facts.stated->sampleRate, Rounding::Up).empty());
    }
    return 0;
}
