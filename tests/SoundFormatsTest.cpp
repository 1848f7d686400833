// The program's own readers of sound file headers (soundformats/), on files
// written here byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "soundformats/SoundFacts.h"
#include "support/TestSupport.h"

using namespace soundformats;
using testsupport::Bytes;
using testsupport::OggPage;
using testsupport::VorbisIdentification;

namespace {

void Append(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

void AppendLittle(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void AppendBig(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A chunk: its id, its size as given (the body's own when 0xFFFFFFFE), the body.
void AppendChunk(Bytes& bytes, const std::string& id, const Bytes& body, std::uint32_t size = 0xFFFFFFFE) {
    Append(bytes, id);
    AppendLittle(bytes, size == 0xFFFFFFFE ? static_cast<std::uint32_t>(body.size()) : size, 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// blockAlign 0: one frame of samples.
Bytes FormatChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                  std::uint16_t blockAlign = 0) {
    Bytes body;
    if (blockAlign == 0) blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    AppendLittle(body, tag, 2);
    AppendLittle(body, channels, 2);
    AppendLittle(body, rate, 4);
    AppendLittle(body, rate * blockAlign, 4);
    AppendLittle(body, blockAlign, 2);
    AppendLittle(body, bits, 2);
    return body;
}

// RIFF, WAVE and the chunks given.
Bytes Riff(const Bytes& chunks) {
    Bytes bytes;
    Append(bytes, "RIFF");
    AppendLittle(bytes, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    Append(bytes, "WAVE");
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}

// 16-bit mono PCM at 22050 Hz with dataBytes of sound, the data chunk announcing announced bytes.
Bytes MonoWav(std::uint32_t dataBytes, std::uint32_t announced) {
    Bytes chunks;
    AppendChunk(chunks, "fmt ", FormatChunk(1, 1, 22050, 16));
    AppendChunk(chunks, "data", Bytes(dataBytes, 0x11), announced);
    return Riff(chunks);
}

WavReading ReadWav(const Bytes& bytes) { return ReadWavHeader(ReadFromMemory(bytes), bytes.size()); }

}  // namespace

TEST(SecondsText, ThreeDecimalsRoundedAsAsked) {
    struct Case {
        std::uint64_t samples;
        std::uint32_t rate;
        Rounding rounding;
        const char* text;
    } cases[] = {
        // The room of a copy at 44100 Hz, and a sample more: apart only at the third decimal.
        {176428, 44100, Rounding::Down, "4.000"},
        {176429, 44100, Rounding::Up, "4.001"},
        {176428, 44100, Rounding::Nearest, "4.001"},
        {44100, 44100, Rounding::Up, "1.000"},
        {1, 3, Rounding::Nearest, "0.333"},
        {2, 3, Rounding::Nearest, "0.667"},
        {2, 3, Rounding::Down, "0.666"},
        {0, 8000, Rounding::Up, "0.000"},
        // Ten hours at 192 kHz: no overflow on the way.
        {6912000000, 192000, Rounding::Nearest, "36000.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " at " + std::to_string(c.rate));
        EXPECT_EQ(SecondsText(c.samples, c.rate, c.rounding), c.text);
    }
}

TEST(WavHeader, FindsTheSoundPastOtherChunks) {
    // A LIST chunk of odd size, padded, before the data.
    Bytes chunks;
    AppendChunk(chunks, "fmt ", FormatChunk(1, 2, 48000, 16));
    Bytes list(7, 'x');
    list.push_back(0);  // the pad byte
    AppendChunk(chunks, "LIST", list, 7);
    AppendChunk(chunks, "data", Bytes(4000, 0x22));
    const Bytes file = Riff(chunks);
    const WavReading reading = ReadWav(file);
    ASSERT_EQ(reading.kind, WavReading::Kind::Sound) << reading.why;
    EXPECT_EQ(reading.layout.formatTag, 1);
    EXPECT_EQ(reading.layout.channels, 2);
    EXPECT_EQ(reading.layout.sampleRate, 48000u);
    EXPECT_EQ(reading.layout.blockAlign, 4);
    EXPECT_EQ(reading.layout.dataOffset, 12u + 24 + 16 + 8);
    EXPECT_EQ(reading.layout.heldBytes, 4000u);
    EXPECT_EQ(reading.layout.FrameCount(), 1000u);
}

TEST(WavHeader, RefusesDamageAndEmptiness) {
    struct Case {
        const char* name;
        Bytes file;
        WavReading::Kind kind;
        std::string why;
    };
    Bytes cut = MonoWav(44100, 44100);
    cut.resize(30);
    Bytes noData;
    AppendChunk(noData, "fmt ", FormatChunk(1, 1, 22050, 16));
    Bytes dataFirst;
    AppendChunk(dataFirst, "data", Bytes(100, 1));
    AppendChunk(dataFirst, "fmt ", FormatChunk(1, 1, 22050, 16));
    Bytes noChannels;
    AppendChunk(noChannels, "fmt ", FormatChunk(1, 0, 22050, 16));
    AppendChunk(noChannels, "data", Bytes(100, 1));
    Bytes shortFormat;
    AppendChunk(shortFormat, "fmt ", Bytes(14, 1));
    Bytes adpcm;
    AppendChunk(adpcm, "fmt ", FormatChunk(2, 1, 22050, 4, 512));
    AppendChunk(adpcm, "data", Bytes(100, 1), 2048);
    Bytes halfAFrame;
    AppendChunk(halfAFrame, "fmt ", FormatChunk(1, 2, 22050, 16));
    AppendChunk(halfAFrame, "data", Bytes(2, 1));
    const Case cases[] = {
        {"data shorter than announced", MonoWav(1000, 44100), WavReading::Kind::Damaged,
         "its header announces 44100 bytes of sound (1.000 s), the file holds 1000 (0.023 s)"},
        {"compressed, shorter than announced", Riff(adpcm), WavReading::Kind::Damaged,
         "its header announces 2048 bytes of sound, the file holds 100"},
        {"cut inside the format chunk", cut, WavReading::Kind::Damaged, "it ends at byte 30, inside its header"},
        {"RIFF and nothing more", Bytes{'R', 'I', 'F', 'F', 1, 0}, WavReading::Kind::Damaged,
         "it ends at byte 6, inside its header"},
        {"cut inside a chunk header", [] {
             Bytes file = MonoWav(100, 100);
             file.resize(12 + 24 + 5);
             return file;
         }(), WavReading::Kind::Damaged, "it ends at byte 41, inside its header"},
        {"no data chunk", Riff(noData), WavReading::Kind::Damaged, "it ends at byte 36, before its sound data"},
        {"nothing after WAVE", Riff({}), WavReading::Kind::Damaged, "it ends at byte 12, before its format chunk"},
        {"data before format", Riff(dataFirst), WavReading::Kind::Damaged,
         "its sound data comes before its format chunk"},
        {"no channels", Riff(noChannels), WavReading::Kind::Damaged, "its header gives 0 channels"},
        {"short format chunk", Riff(shortFormat), WavReading::Kind::Damaged,
         "its format chunk has 14 bytes, fewer than 16"},
        // The 44-byte WAV that one platform's decoder crashes on.
        {"empty data", MonoWav(0, 0), WavReading::Kind::NoSound, "its data chunk is empty"},
        {"less than a frame", Riff(halfAFrame), WavReading::Kind::NoSound, "its data chunk holds less than one frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WavReading reading = ReadWav(c.file);
        EXPECT_EQ(reading.kind, c.kind);
        EXPECT_EQ(reading.why, c.why);
    }
}

TEST(WavHeader, UnknownDataSizeRunsToTheEnd) {
    const WavReading reading = ReadWav(MonoWav(3000, 0xFFFFFFFF));
    ASSERT_EQ(reading.kind, WavReading::Kind::Sound) << reading.why;
    EXPECT_EQ(reading.layout.heldBytes, 3000u);
    EXPECT_EQ(reading.layout.FrameCount(), 1500u);
}

TEST(WavHeader, OtherFilesAreNoWav) {
    Bytes avi;
    Append(avi, "RIFF");
    AppendLittle(avi, 100, 4);
    Append(avi, "AVI LIST");
    for (const Bytes& file : {avi, Bytes{'I', 'D', '3', 4, 0}, Bytes{'R', 'I', 'F'}, Bytes{}})
        EXPECT_EQ(ReadWav(file).kind, WavReading::Kind::NotWav);
}

namespace {

struct TagFrame {
    int version = 1;  // 1, 2 or 25
    int channels = 2;
    bool crc = false;
    std::uint32_t frames = 78;
    std::string encoder = "LAME3.100";  // empty: no LAME extension
    std::uint32_t delay = 576, padding = 1080;
    bool xing = true;
};

// The first frame of an MP3 as LAME writes it: a Layer III frame header, zero
// side information, then "Info" with the frame count, a table of contents
// and a quality, then the LAME extension. Without xing, a frame of sound.
Bytes Mp3Start(const TagFrame& tag) {
    Bytes bytes;
    const unsigned versionBits = tag.version == 1 ? 3 : tag.version == 2 ? 2 : 0;
    bytes.push_back(0xFF);
    bytes.push_back(static_cast<unsigned char>(0xE0 | versionBits << 3 | 1 << 1 | (tag.crc ? 0 : 1)));
    bytes.push_back(0x50);  // bit rate index 5, sample rate index 0
    bytes.push_back(tag.channels == 1 ? 0xC0 : 0x00);
    if (tag.crc) AppendBig(bytes, 0xABCD, 2);
    const std::size_t side = tag.version == 1 ? (tag.channels == 1 ? 17 : 32) : (tag.channels == 1 ? 9 : 17);
    bytes.insert(bytes.end(), side, 0);
    if (!tag.xing) {
        bytes.insert(bytes.end(), 300, 0x5A);
        return bytes;
    }
    Append(bytes, "Info");
    AppendBig(bytes, 1 | 4 | 8, 4);  // frames, a table of contents, a quality
    AppendBig(bytes, tag.frames, 4);
    bytes.insert(bytes.end(), 100, 7);
    AppendBig(bytes, 60, 4);
    if (!tag.encoder.empty()) {
        Append(bytes, tag.encoder);
        bytes.insert(bytes.end(), 12, 0);  // revision, lowpass, peak, replay gains, flags, bit rate
        AppendBig(bytes, tag.delay << 12 | tag.padding, 3);
        bytes.insert(bytes.end(), 12, 0);
    } else {
        bytes.insert(bytes.end(), 36, 0);
    }
    return bytes;
}

std::optional<Mp3Info> ReadMp3(const Bytes& bytes) { return ReadMp3Header(ReadFromMemory(bytes), bytes.size()); }

}  // namespace

TEST(Mp3Header, ReadsTheLameTagOfEachFrameLayout) {
    struct Case {
        const char* name;
        TagFrame tag;
        std::uint32_t rate, samplesPerFrame;
    } cases[] = {
        {"MPEG-1 stereo", {}, 44100, 1152},
        {"MPEG-1 mono", {.channels = 1}, 44100, 1152},
        {"MPEG-1 with a CRC", {.crc = true}, 44100, 1152},
        {"MPEG-2 mono", {.version = 2, .channels = 1, .frames = 200}, 22050, 576},
        {"MPEG-2 stereo", {.version = 2, .frames = 200}, 22050, 576},
        {"MPEG-2.5 mono", {.version = 25, .channels = 1, .frames = 90, .encoder = "Lavc59.37"}, 11025, 576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Mp3Info> info = ReadMp3(Mp3Start(c.tag));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->sampleRate, c.rate);
        EXPECT_EQ(info->samplesPerFrame, c.samplesPerFrame);
        EXPECT_EQ(info->channels, c.tag.channels);
        EXPECT_EQ(info->frameCount, c.tag.frames);
        ASSERT_TRUE(info->gapless);
        EXPECT_EQ(info->gapless->encoderDelay, c.tag.delay);
        EXPECT_EQ(info->gapless->padding, c.tag.padding);
        EXPECT_EQ(info->SoundSampleCount(), std::uint64_t{c.tag.frames} * c.samplesPerFrame - c.tag.delay - c.tag.padding);
    }
}

TEST(Mp3Header, WithoutTagsItStatesLess) {
    // An ID3v2 tag before the frame: 10 bytes and a syncsafe size of 300 (0x02 0x2C).
    Bytes tagged{'I', 'D', '3', 4, 0, 0, 0, 0, 0x02, 0x2C};
    tagged.insert(tagged.end(), 300, 0);
    const Bytes frame = Mp3Start({});
    tagged.insert(tagged.end(), frame.begin(), frame.end());
    const std::optional<Mp3Info> afterId3 = ReadMp3(tagged);
    ASSERT_TRUE(afterId3);
    EXPECT_EQ(afterId3->firstFrame, 310u);
    EXPECT_TRUE(afterId3->gapless);

    const std::optional<Mp3Info> xingAlone = ReadMp3(Mp3Start({.encoder = ""}));
    ASSERT_TRUE(xingAlone);
    EXPECT_EQ(xingAlone->frameCount, 78u);
    EXPECT_FALSE(xingAlone->gapless);
    EXPECT_EQ(xingAlone->SoundSampleCount(), 78u * 1152);

    const std::optional<Mp3Info> soundFrame = ReadMp3(Mp3Start({.xing = false}));
    ASSERT_TRUE(soundFrame);
    EXPECT_FALSE(soundFrame->frameCount);
    EXPECT_FALSE(soundFrame->SoundSampleCount());

    Bytes layer2 = Mp3Start({});
    layer2[1] = 0xFD;  // Layer II
    for (const Bytes& other : {layer2, Bytes{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'}, Bytes{0xFF, 0xFB}})
        EXPECT_FALSE(ReadMp3(other));
}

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
