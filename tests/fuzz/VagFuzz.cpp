// libFuzzer target: any bytes, read as a VAG image: its header, its sample
// rate judged, and the sound decoded, no more of it than the bytes hold.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "soundformats/ByteSource.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> image(data, size);
    const std::optional<vagcodec::VagHeader> header = vagcodec::ParseVagHeader(image);
    const std::optional<vagcodec::DecodedSound> sound = vagcodec::DecodeVag(image);
    Check(header.has_value() == sound.has_value());
    if (!sound) return 0;
    Check(sound->sampleRate == header->sampleRate);
    const std::size_t blocks = (size - vagcodec::HeaderSize) / vagcodec::BlockSize;
    Check(sound->samples.size() <= blocks * vagcodec::SamplesPerBlock);
    if (vagcodec::IsPlausibleRate(sound->sampleRate))
        Check(!soundformats::SecondsText(sound->samples.size(), sound->sampleRate).empty());
    return 0;
}
