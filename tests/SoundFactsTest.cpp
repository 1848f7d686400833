// What the program tells of a sound file before it decodes it (soundformats/):
// its format, the length it states and its verdict, also for hostile files.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SoundFileBytes.h"
#include "soundformats/SoundFacts.h"
#include "support/TestSupport.h"

using namespace soundformats;
using namespace soundfilebytes;
using testsupport::Bytes;
using testsupport::OggPage;
using testsupport::VorbisIdentification;

TEST(SoundFacts, StatedLengthsAndVerdicts) {
    Bytes flac{'f', 'L', 'a', 'C', 0x80, 0, 0, 34};
    Bytes streamInfo(34, 0);
    // 44100 Hz (0x0AC44), 2 channels, 16 bits, 132300 samples (0x204CC).
    const std::uint64_t packed = std::uint64_t{0x0AC44} << 44 | std::uint64_t{1} << 41 | std::uint64_t{15} << 36 | 132300;
    for (int i = 0; i < 8; ++i) streamInfo[10 + i] = static_cast<unsigned char>(packed >> (56 - 8 * i));
    flac.insert(flac.end(), streamInfo.begin(), streamInfo.end());
    Bytes flacWithoutTotal = flac;
    for (int i = 13; i < 18; ++i) flacWithoutTotal[8 + i] &= i == 13 ? 0xF0 : 0x00;

    struct Case {
        const char* name;
        Bytes file;
        SoundFormat format;
        SoundFacts::Verdict verdict;
        std::optional<std::uint64_t> samples;
        std::uint32_t rate;
    } cases[] = {
        {"empty", {}, SoundFormat::Unknown, SoundFacts::Verdict::NotASound, std::nullopt, 0},
        {"WAV", MonoWav(4410, 4410), SoundFormat::Wav, SoundFacts::Verdict::Decode, 2205, 22050},
        {"damaged WAV", MonoWav(10, 4410), SoundFormat::Wav, SoundFacts::Verdict::Damaged, std::nullopt, 0},
        {"FLAC", flac, SoundFormat::Flac, SoundFacts::Verdict::Decode, 132300, 44100},
        {"FLAC without a total", flacWithoutTotal, SoundFormat::Flac, SoundFacts::Verdict::Decode, std::nullopt, 0},
        {"MP3", Mp3Start({}), SoundFormat::Mp3, SoundFacts::Verdict::Decode, 88200, 44100},
        {"Ogg that is no Vorbis", Bytes{'O', 'g', 'g', 'S', 0, 2}, SoundFormat::Ogg, SoundFacts::Verdict::Decode,
         std::nullopt, 0},
        {"text", Bytes(100, 'a'), SoundFormat::Unknown, SoundFacts::Verdict::Decode, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundFacts facts = InspectSoundFile(ReadFromMemory(c.file), c.file.size());
        EXPECT_EQ(facts.format, c.format);
        EXPECT_EQ(facts.verdict, c.verdict);
        EXPECT_EQ(facts.stated.has_value(), c.samples.has_value());
        if (facts.stated && c.samples) {
            EXPECT_EQ(facts.stated->samples, *c.samples);
            EXPECT_EQ(facts.stated->sampleRate, c.rate);
        }
    }
}

namespace {

constexpr unsigned char BeginsStream = 0x02, EndsStream = 0x04;

// A reader of bytes in memory that counts what it is asked for, and fails
// the test when it is asked for nothing or handed no buffer.
struct CountedReads {
    explicit CountedReads(const Bytes& bytes) : memory(ReadFromMemory(bytes)) {}
    ReadAt Reader() {
        return [this](std::uint64_t offset, unsigned char* into, std::size_t size) {
            ++reads;
            bytes += size;
            EXPECT_NE(into, nullptr);
            EXPECT_GT(size, 0u);
            return memory(offset, into, size);
        };
    }
    ReadAt memory;
    std::uint64_t reads = 0, bytes = 0;
};

}  // namespace

// Lengths beyond 64 bits on the way and beyond what a sound file holds.
TEST(SoundFacts, LengthsStayExactOrBounded) {
    constexpr std::uint64_t Largest = ~std::uint64_t{0};
    EXPECT_EQ(SecondsText(Largest, 1), "18446744073709551615.000");
    EXPECT_EQ(SecondsText(Largest, 2, Rounding::Down), "9223372036854775807.500");
    EXPECT_EQ(SecondsText(Largest, 1000), "18446744073709551.615");
    EXPECT_EQ(SecondsText(Largest, 0xFFFFFFFF), "4294967297.000");
    EXPECT_EQ(SecondsText(1999, 2000), "1.000");  // 999.5 ms rounds into the next second
    EXPECT_EQ(SecondsText(1999, 2000, Rounding::Down), "0.999");
    EXPECT_EQ(AtRate(0xFFFFFFB000000000, 96, 44100), Largest);
    EXPECT_EQ(AtRate(Largest, 1, 2), Largest);
    EXPECT_EQ(AtRate(Largest / 2, 1, 2), Largest - 1);
    EXPECT_EQ(AtRate(88200, 44100, 22050), 44100u);
    // Nothing to read, nothing copied: the buffer may be null.
    EXPECT_EQ(ReadFromMemory(Bytes{})(0, nullptr, 0), 0u);
    EXPECT_EQ(ReadFromMemory(Bytes{1, 2})(0, nullptr, 0), 0u);
    EXPECT_TRUE(ReadUpTo(ReadFromMemory(Bytes{1, 2}), 0, 0).empty());
}

// Hostile files for each reader of a sound file's header: each is refused,
// or left to the decoder without a stated length, after reads within the
// reader's bound, however large the file and whatever it states.
TEST(SoundFacts, HostileFilesEndWithinTheirBound) {
    // A recording whose header was never written: "RIFF", size 0xFFFFFFFF,
    // "WAVE", then zeros, 64 MiB of them.
    Bytes lostHeader;
    Append(lostHeader, "RIFF");
    AppendLittle(lostHeader, 0xFFFFFFFF, 4);
    Append(lostHeader, "WAVE");
    lostHeader.resize(64 << 20, 0);
    Bytes afterFormat;
    AppendChunk(afterFormat, "fmt ", FormatChunk(1, 1, 22050, 16));
    afterFormat.resize(afterFormat.size() + 4096, 0);
    Bytes manyChunks;
    AppendChunk(manyChunks, "fmt ", FormatChunk(1, 1, 22050, 16));
    for (int i = 0; i < 1000; ++i) AppendChunk(manyChunks, "junk", Bytes(2, 1));
    AppendChunk(manyChunks, "data", Bytes(100, 1));
    Bytes oneEmptyId;
    AppendChunk(oneEmptyId, "fmt ", FormatChunk(1, 1, 22050, 16));
    AppendChunk(oneEmptyId, std::string(4, '\0'), {});
    AppendChunk(oneEmptyId, "data", Bytes(100, 1));
    // A WAV of 1 Hz holds a second a frame: 100000 of them are more than a day.
    Bytes slowWav;
    AppendChunk(slowWav, "fmt ", FormatChunk(1, 1, 1, 8));
    AppendChunk(slowWav, "data", Bytes(100000, 0x80));

    // Ogg Vorbis: the 47-byte file that states 0xFFFFFFB000000000 samples at
    // 96 Hz; a stream cut after a whole page; a tail of forged page headers.
    const Bytes hugeOgg = OggPage(BeginsStream | EndsStream, 0xFFFFFFB000000000, 0, VorbisIdentification(96));
    EXPECT_EQ(hugeOgg.size(), 47u);
    Bytes wholeOgg = OggPage(BeginsStream, 0, 0, VorbisIdentification(22050));
    const Bytes lastPage = OggPage(EndsStream, 44100, 1, Bytes(200, 0x5A));
    Bytes cutOgg = wholeOgg;
    const Bytes middlePage = OggPage(0, 22050, 1, Bytes(200, 0x5A));
    cutOgg.insert(cutOgg.end(), middlePage.begin(), middlePage.end());
    const std::uint64_t cutAt = cutOgg.size();
    cutOgg.insert(cutOgg.end(), lastPage.begin(), lastPage.begin() + 100);
    wholeOgg.insert(wholeOgg.end(), lastPage.begin(), lastPage.end());
    Bytes forgedTail = OggPage(BeginsStream, 0, 0, VorbisIdentification(22050));
    while (forgedTail.size() < 70000) {
        // Each header claims 255 segments of 255 bytes, of the stream's serial.
        Bytes header = testsupport::Slice(OggPage(0, 1000, 2, {}), 0, 26);
        header.push_back(255);
        header.insert(header.end(), 255, 255);
        forgedTail.insert(forgedTail.end(), header.begin(), header.end());
    }

    // FLAC: 2^36 - 1 samples at 1 Hz. MP3: 2^32 - 1 frames of 576 samples at 8000 Hz.
    Bytes hugeFlac{'f', 'L', 'a', 'C', 0x80, 0, 0, 34};
    Bytes streamInfo(34, 0);
    const std::uint64_t packed = std::uint64_t{1} << 44 | std::uint64_t{15} << 36 | 0xFFFFFFFFFull;
    for (int i = 0; i < 8; ++i) streamInfo[10 + i] = static_cast<unsigned char>(packed >> (56 - 8 * i));
    hugeFlac.insert(hugeFlac.end(), streamInfo.begin(), streamInfo.end());
    Bytes hugeMp3 = Mp3Start({.version = 25, .frames = 0xFFFFFFFF});
    hugeMp3[2] = 0x58;  // sample rate index 2: 8000 Hz for MPEG-2.5

    using Verdict = SoundFacts::Verdict;
    const std::string moreThanADay = "it states a length of more than 24 hours, more than any sound file holds";
    struct Case {
        const char* name;
        const Bytes& file;
        Verdict verdict;
        std::string why;
        std::uint64_t readsAtMost;
        std::optional<std::uint64_t> stated = std::nullopt;
    };
    const Case cases[] = {
        {"WAV whose header was lost to zeros", lostHeader, Verdict::Damaged,
         "its header runs into zero bytes at byte 12", 4},
        {"WAV with zeros after its format chunk", Riff(afterFormat), Verdict::Damaged,
         "its header runs into zero bytes at byte 36", 6},
        {"WAV with a thousand chunks", Riff(manyChunks), Verdict::Damaged,
         "its header has more than 256 chunks before its sound data", 260},
        {"WAV with one chunk without a name", Riff(oneEmptyId), Verdict::Decode, "", 6, 50},
        {"WAV of more than a day", Riff(slowWav), Verdict::Damaged, moreThanADay, 6},
        {"Ogg of 0xFFFFFFB000000000 samples at 96 Hz", hugeOgg, Verdict::Damaged, moreThanADay, 12},
        {"Ogg whole", wholeOgg, Verdict::Decode, "", 12, 44100},
        {"Ogg cut after a whole page", cutOgg, Verdict::Damaged,
         "it ends at byte " + std::to_string(cutOgg.size()) + " before its stream does (its last whole page ends at byte " +
             std::to_string(cutAt) + ")",
         12},
        {"Ogg with a tail of forged headers", forgedTail, Verdict::Decode, "", 12},
        {"FLAC of 2^36 - 1 samples at 1 Hz", hugeFlac, Verdict::Damaged, moreThanADay, 12},
        {"MP3 of 2^32 - 1 frames at 8000 Hz", hugeMp3, Verdict::Damaged, moreThanADay, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedReads counted(c.file);
        const SoundFacts facts = InspectSoundFile(counted.Reader(), c.file.size());
        EXPECT_EQ(facts.verdict, c.verdict);
        EXPECT_EQ(facts.why, c.why);
        EXPECT_EQ(facts.stated.has_value(), c.stated.has_value());
        if (facts.stated && c.stated) {
            EXPECT_EQ(facts.stated->samples, *c.stated);
        }
        EXPECT_LE(counted.reads, c.readsAtMost);
        // At most a header's worth and the Ogg tail: never the file.
        EXPECT_LE(counted.bytes, std::uint64_t{80 * 1024});
    }
}
