// The program's own readers of sound file headers (soundformats/), on files
// written here byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SoundFileBytes.h"
#include "soundformats/SoundFacts.h"
#include "support/TestSupport.h"

using namespace soundformats;
using namespace soundfilebytes;
using testsupport::Bytes;

namespace {

// Reads the header from an in-memory reader over the buffer, giving the buffer's size as the
// file's size, so each test below is the whole file's bytes.
WavReading ReadWav(const Bytes& bytes) { return ReadWavHeader(ReadFromMemory(bytes), bytes.size()); }

}  // namespace

// Each text has three decimals, rounded as the case asks: 176428 / 44100 is 4.000634, so Down
// gives 4.000 and Nearest 4.001, while 2 / 3 is 0.6667, 0.667 to the nearest and 0.666 down.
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
        // The trace names the failing case by its sample count and rate.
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
    // The size field says 7 while 8 bytes follow, so the reader has to round an odd chunk size up
    // to an even one to land on the data chunk.
    AppendChunk(chunks, "LIST", list, 7);
    AppendChunk(chunks, "data", Bytes(4000, 0x22));
    const Bytes file = Riff(chunks);
    const WavReading reading = ReadWav(file);
    ASSERT_EQ(reading.kind, WavReading::Kind::Sound) << reading.why;
    EXPECT_EQ(reading.layout.formatTag, 1);
    EXPECT_EQ(reading.layout.channels, 2);
    EXPECT_EQ(reading.layout.sampleRate, 48000u);
    EXPECT_EQ(reading.layout.blockAlign, 4);
    // The RIFF header (12), the fmt chunk with its header (8 + 16), the LIST chunk with its pad (8
    // + 8), then the data chunk's own 8-byte header: 60.
    EXPECT_EQ(reading.layout.dataOffset, 12u + 24 + 16 + 8);
    EXPECT_EQ(reading.layout.heldBytes, 4000u);
    // Two channels of 16 bits give a block of 4 bytes, and 4000 / 4 is 1000 frames.
    EXPECT_EQ(reading.layout.FrameCount(), 1000u);
}

// A file that stops early or contradicts itself is Damaged; one that is whole but holds no frame
// of sound is NoSound, and each gives its own reason text.
TEST(WavHeader, RefusesDamageAndEmptiness) {
    struct Case {
        const char* name;
        Bytes file;
        WavReading::Kind kind;
        std::string why;
    };
    Bytes cut = MonoWav(44100, 44100);
    // After 12 bytes of RIFF header and 8 of chunk header, the fmt body runs to byte 36, so byte
    // 30 is inside it.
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
    // A compressed format (tag 2, 4 bits, block 512) whose data chunk announces 2048 bytes but
    // holds 100; its reason gives no seconds, unlike the PCM case.
    AppendChunk(adpcm, "fmt ", FormatChunk(2, 1, 22050, 4, 512));
    AppendChunk(adpcm, "data", Bytes(100, 1), 2048);
    Bytes halfAFrame;
    // Stereo at 16 bits needs 4 bytes a frame, and the 2 held make no whole frame.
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
             // 12 + 24 is the end of the fmt chunk, so 5 bytes more stop inside the data chunk's
             // 8-byte header, at byte 41.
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
    // An announced size of 0xFFFFFFFF is taken as what the file holds: 3000 bytes at 2 bytes a
    // frame, 1500 frames.
    const WavReading reading = ReadWav(MonoWav(3000, 0xFFFFFFFF));
    ASSERT_EQ(reading.kind, WavReading::Kind::Sound) << reading.why;
    EXPECT_EQ(reading.layout.heldBytes, 3000u);
    EXPECT_EQ(reading.layout.FrameCount(), 1500u);
}

// A RIFF of another form, an ID3 start, a truncated "RIF" and an empty file are all NotWav rather
// than Damaged.
TEST(WavHeader, OtherFilesAreNoWav) {
    Bytes avi;
    Append(avi, "RIFF");
    AppendLittle(avi, 100, 4);
    Append(avi, "AVI LIST");
    for (const Bytes& file : {avi, Bytes{'I', 'D', '3', 4, 0}, Bytes{'R', 'I', 'F'}, Bytes{}})
        EXPECT_EQ(ReadWav(file).kind, WavReading::Kind::NotWav);
}

namespace {

// As ReadWav, for the MP3 reader, which gives no value when it finds no frame it reads.
std::optional<Mp3Info> ReadMp3(const Bytes& bytes) { return ReadMp3Header(ReadFromMemory(bytes), bytes.size()); }

}  // namespace

// MPEG-1 frames hold 1152 samples and MPEG-2 and 2.5 frames 576; the sound's length is the frames'
// samples less the encoder delay and padding from the LAME tag.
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
    // The first frame starts past the 10-byte tag header and its 300 bytes.
    EXPECT_EQ(afterId3->firstFrame, 310u);
    EXPECT_TRUE(afterId3->gapless);

    // An empty encoder leaves the Xing frame count without a LAME tag: no delay or padding known,
    // so all 78 frames of 1152 samples count.
    const std::optional<Mp3Info> xingAlone = ReadMp3(Mp3Start({.encoder = ""}));
    ASSERT_TRUE(xingAlone);
    EXPECT_EQ(xingAlone->frameCount, 78u);
    EXPECT_FALSE(xingAlone->gapless);
    EXPECT_EQ(xingAlone->SoundSampleCount(), 78u * 1152);

    // Without a Xing frame nothing gives the frame count, so there is no sample count either.
    const std::optional<Mp3Info> soundFrame = ReadMp3(Mp3Start({.xing = false}));
    ASSERT_TRUE(soundFrame);
    EXPECT_FALSE(soundFrame->frameCount);
    EXPECT_FALSE(soundFrame->SoundSampleCount());

    Bytes layer2 = Mp3Start({});
    layer2[1] = 0xFD;  // Layer II
    // A Layer II frame, plain text and a two-byte header each give no MP3 at all.
    for (const Bytes& other : {layer2, Bytes{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'}, Bytes{0xFF, 0xFB}})
        EXPECT_FALSE(ReadMp3(other));
}
