/*
 * Identifies a sound file from its header and gathers the length it states. InspectSoundFile tries
 * WAV, FLAC, Ogg and MP3 in that order, and the first that recognizes the file decides its format.
 * The stated length then passes through CheckStatedLength, which turns an implausibly long one
 * into Damaged.
 */
#include "soundformats/SoundFacts.h"

namespace soundformats {

std::uint64_t AtRate(std::uint64_t samples, std::uint32_t from, std::uint32_t to) {
    if (from == 0 || from == to) return samples;
    // Whole seconds and the rest apart, so that the products stay within 64 bits.
    constexpr std::uint64_t Largest = ~std::uint64_t{0};
    const std::uint64_t whole = samples / from;
    if (whole > Largest / to) return Largest;
    // The remainder times to stays below from * to, which fits in 64 bits for 32-bit rates. It
    // rounds to nearest: 500 samples from 1000 to 44100 Hz give (500 * 44100 + 500) / 1000 =
    // 22050. A result too large saturates at the largest value.
    const std::uint64_t rest = ((samples % from) * to + from / 2) / from;
    return whole * to > Largest - rest ? Largest : whole * to + rest;
}

namespace {

// A length over MaxStatedSeconds makes the facts damage.
SoundFacts& CheckStatedLength(SoundFacts& facts) {
    // The length is compared in whole seconds. A rate of 0 is skipped rather than divided by.
    if (facts.stated && facts.stated->sampleRate != 0 && facts.stated->samples / facts.stated->sampleRate >= MaxStatedSeconds) {
        facts.verdict = SoundFacts::Verdict::Damaged;
        facts.why = "it states a length of more than " + std::to_string(MaxStatedSeconds / 3600) +
                    " hours, more than any sound file holds";
        facts.stated.reset();
    }
    return facts;
}

}  // namespace

SoundFacts InspectSoundFile(const ReadAt& read, std::uint64_t fileSize) {
    SoundFacts facts;
    if (fileSize == 0) {
        facts.verdict = SoundFacts::Verdict::NotASound;
        facts.why = "it is empty";
        return facts;
    }
    const WavReading wav = ReadWavHeader(read, fileSize);
    if (wav.kind != WavReading::Kind::NotWav) {
        facts.format = SoundFormat::Wav;
        facts.why = wav.why;
        facts.verdict = wav.kind == WavReading::Kind::Damaged   ? SoundFacts::Verdict::Damaged
                        : wav.kind == WavReading::Kind::NoSound ? SoundFacts::Verdict::NoSound
                                                                : SoundFacts::Verdict::Decode;
        if (wav.kind == WavReading::Kind::Sound) {
            facts.wav = wav.layout;
            // Only a WAV with sound gets its layout and a stated length, and only when its frame
            // count is known.
            if (const std::optional<std::uint64_t> frames = wav.layout.FrameCount())
                facts.stated = StatedLength{*frames, wav.layout.sampleRate};
        }
        return CheckStatedLength(facts);
    }
    if (IsFlac(read, fileSize)) {
        facts.format = SoundFormat::Flac;
        facts.stated = ReadFlacLength(read, fileSize);
        return CheckStatedLength(facts);
    }
    if (IsOgg(read)) {
        facts.format = SoundFormat::Ogg;
        const OggVorbisReading ogg = ReadOggVorbisLength(read, fileSize);
        // A cut Ogg stream is Damaged outright, before any stated length is taken.
        if (ogg.cutAfter) {
            facts.verdict = SoundFacts::Verdict::Damaged;
            facts.why = "it ends at byte " + std::to_string(fileSize) + " before its stream does (its last whole page ends at byte " +
                        std::to_string(*ogg.cutAfter) + ")";
            return facts;
        }
        facts.stated = ogg.stated;
        return CheckStatedLength(facts);
    }
    if (const std::optional<Mp3Info> mp3 = ReadMp3Header(read, fileSize)) {
        facts.format = SoundFormat::Mp3;
        facts.mp3 = mp3;
        // The stated length leaves out the encoder's delay and padding. Without a frame count, no
        // length is stated.
        if (const std::optional<std::uint64_t> samples = mp3->SoundSampleCount())
            facts.stated = StatedLength{*samples, mp3->sampleRate};
    }
    // A file that no reader recognizes keeps the facts' default format and verdict.
    return CheckStatedLength(facts);
}

}  // namespace soundformats
