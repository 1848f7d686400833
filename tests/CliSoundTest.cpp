// quirnel-cli's extract and insert.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"

namespace {

using namespace clitest;

TEST_F(CliTest, ExtractPrintsTheLogAndAsksNothing) {
    const std::filesystem::path opening = dir / "opening_plugin.rco", vag = dir / "ColdBoot.vag";
    const Bytes bytes = OpeningFile(5);
    WriteAll(opening, bytes);
    const ProgramRun run = Cli({"extract", P(opening)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Opening File: " + P(opening) + "\nExtracting File: ColdBoot.vag\nColdBoot.vag has been extracted to " +
                           P(dir.path() / "") + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadAll(vag), Slice(bytes, startsound::SoundStart, startsound::SoundLength));
    std::filesystem::remove(vag);

    // Not as expected: the window's question, answered No unless --yes.
    const Bytes longer = OpeningFile(6, 300000);
    WriteAll(opening, longer);
    const ProgramRun no = Cli({"extract", P(opening)});
    EXPECT_EQ(no.status, 1);
    EXPECT_NE(no.err.find(Q(opening) + " is not an opening_plugin.rco as expected: it has 300000 bytes, not 254344"),
              std::string::npos)
        << no.err;
    EXPECT_NE(no.err.find("Extract ColdBoot.vag from it all the same? (--yes answers Yes)\n"), std::string::npos);
    EXPECT_FALSE(fileio::FileExists(vag));
    const ProgramRun yes = Cli({"extract", P(opening), "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(ReadAll(vag), Slice(longer, startsound::SoundStart, startsound::SoundLength));
    std::filesystem::remove(vag);

    WriteAll(opening, OpeningFile(7, 100000));
    const ProgramRun tooShort = Cli({"extract", P(opening), "--yes"});
    EXPECT_EQ(tooShort.status, 1);
    EXPECT_NE(tooShort.err.find("too short to hold the sound"), std::string::npos) << tooShort.err;
    EXPECT_FALSE(fileio::FileExists(vag));

    // A bare name, in the file's own folder: the folder named in full.
    WriteAll(opening, bytes);
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const ProgramRun bare = Cli({"extract", "opening_plugin.rco"});
    std::filesystem::create_directory(dir / "adir");
    const ProgramRun folder = Cli({"extract", "adir"});
    std::filesystem::current_path(working);
    EXPECT_EQ(bare.status, 0) << bare.err;
    EXPECT_NE(bare.out.find("\nColdBoot.vag has been extracted to " + P(dir.path() / "") + "\n"), std::string::npos)
        << bare.out;
    EXPECT_EQ(folder.status, 3);
    EXPECT_EQ(folder.err, "Nothing was extracted: \"adir\" is a folder, not a file.\n");
    std::filesystem::remove(vag);

    const ProgramRun missing = Cli({"extract", P(dir / "none.rco")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err, "Nothing was extracted: there is no file " + Q(dir / "none.rco") + ".\n");
}

TEST_F(CliTest, InsertTakesAVag) {
    const std::filesystem::path opening = dir / "opening_plugin.rco", vag = dir / "sound.vag";
    const Bytes bytes = OpeningFile(5), sound = VagSound(startsound::SoundLength, 9);
    WriteAll(opening, bytes);
    WriteAll(vag, sound);
    const ProgramRun run = Cli({"insert", P(opening), P(vag)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("Opening File: " + P(opening) + "\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("Inserting into opening_plugin.rco...\nPatching the fileheader now...\nAll done!\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(ReadAll(opening), InsertedOpening(bytes, sound));
    EXPECT_EQ(BackupsOf(opening).size(), 1u);

    // Refused, each with the file as it was: a sound to convert to the
    // opening's sound's rate, which is nonsense here; a file that is no VAG;
    // an opening file not as expected.
    WriteAll(opening, bytes);
    WriteAll(dir / "tune.wav", Pattern(1000, 2));
    WriteAll(dir / "text.vag", Pattern(1000, 2));
    WriteAll(dir / "other.rco", OpeningFile(4, 300000));
    WriteAll(dir / "long.vag", VagSound(startsound::SoundLength + 1, 3));
    struct Case {
        std::filesystem::path opening, sound;
        int status;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {opening, dir / "tune.wav", 1, "Hz, which is not plausible (1000 to 96000 Hz).\n"},
             {opening, dir / "text.vag", 1, ""},
             {opening, dir / "long.vag", 1, "is longer than the sound's room of 100880 bytes"},
             {dir / "other.rco", vag, 1,
              " is not an opening_plugin.rco as expected: it has 300000 bytes, not 254344.\nWrite the new sound over "
              "both copies all the same? (--yes answers Yes)\n"},
             {opening, dir / "none.vag", 3, "Nothing was written"},
         }) {
        const Bytes before = ReadAll(c.opening);
        const ProgramRun refused = Cli({"insert", P(c.opening), P(c.sound)});
        EXPECT_EQ(refused.status, c.status) << P(c.sound) << refused.err;
        EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
        EXPECT_NE(refused.err, "");
        if (c.status == 1) {  // "Nothing was written." once, where the log ends
            EXPECT_EQ(refused.out.substr(refused.out.rfind('\n', refused.out.size() - 2) + 1), "Nothing was written.\n");
            EXPECT_EQ(refused.err.find("Nothing was written"), std::string::npos) << refused.err;
        }
        EXPECT_EQ(ReadAll(c.opening), before);
    }
    EXPECT_EQ(ReadAll(vag), sound);
    const ProgramRun yes = Cli({"insert", P(dir / "other.rco"), P(vag), "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
}

// Sound files other than VAG, converted as the window converts them.
constexpr std::uint32_t ToneRate = 22050;

std::vector<std::int16_t> Tone(double seconds, int amplitude) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::lround(seconds * ToneRate)));
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979 * 440 * n / ToneRate)));
    return samples;
}

void PutLittleEndian(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A 16-bit PCM mono WAV file at ToneRate.
Bytes WavFile(const std::vector<std::int16_t>& samples) {
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes bytes{'R', 'I', 'F', 'F'};
    PutLittleEndian(bytes, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<unsigned char>(c));
    for (const auto& [value, size] : std::vector<std::pair<std::uint32_t, int>>{
             {16, 4}, {1, 2}, {1, 2}, {ToneRate, 4}, {ToneRate * 2, 4}, {2, 2}, {16, 2}})
        PutLittleEndian(bytes, value, size);
    for (char c : std::string("data")) bytes.push_back(static_cast<unsigned char>(c));
    PutLittleEndian(bytes, data, 4);
    for (std::int16_t sample : samples) PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

// A copy of the sound as an insertion writes it: the VAG image of the
// samples, filled up with zero bytes.
Bytes CopyOf(const std::vector<std::int16_t>& samples) {
    Bytes image = vagcodec::EncodeVag(samples, ToneRate, "ColdBoot.aif");
    image.resize(startsound::SoundLength, 0);
    return image;
}

// An opening file whose sound is at ToneRate: a conversion keeps the rate.
Bytes OpeningAtToneRate() { return InsertedOpening(OpeningFile(5), CopyOf(Tone(0.2, 8000))); }

#ifndef _WIN32
bool HasFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }
#endif

// A WAV at the opening's rate comes through the decoder unchanged: both
// copies are the encoder's image of its samples. FLAC, Ogg Vorbis and MP3,
// made by ffmpeg from that WAV, where it is there: the same length, at the
// opening's rate, the samples exact for the lossless FLAC.
TEST_F(CliTest, InsertConvertsOtherSoundFiles) {
    const std::filesystem::path opening = dir / "opening_plugin.rco";
    const std::vector<std::int16_t> tone = Tone(0.5, 10000);
    WriteAll(dir / "tone.wav", WavFile(tone));
    struct Case {
        std::string name;
        bool exact;
    };
    std::vector<Case> cases{{"tone.wav", true}};
#ifndef _WIN32
    if (HasFfmpeg())
        for (const Case& made : std::vector<Case>{{"tone.flac", true}, {"tone.ogg", false}, {"tone.mp3", false}}) {
            const std::string command = "ffmpeg -loglevel error -y -i '" + P(dir / "tone.wav") + "' '" +
                                        P(dir / made.name) + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            cases.push_back(made);
        }
    else
        std::fputs("ffmpeg is missing: only the WAV is converted\n", stderr);
#endif
    for (const Case& c : cases) {
        const Bytes before = OpeningAtToneRate();
        WriteAll(opening, before);
        RemoveOwnBackups();
        const ProgramRun run = Cli({"insert", P(opening), P(dir / c.name)});
        EXPECT_EQ(run.status, 0) << c.name << run.err;
        // No progress bar: the standard error is a file here. (Under the
        // sanitizers it ends with their summary.)
        EXPECT_EQ(run.err.find("Converting"), std::string::npos) << run.err;
        // FFmpeg's Vorbis decoder gives nothing for a stream's first packet
        // (256 samples here): its sound may be that much shorter.
        double seconds = 0;
        EXPECT_EQ(std::sscanf(run.out.c_str(), ("Converted " + c.name + ": %lf s at 22050 Hz").c_str(), &seconds), 1)
            << run.out;
        EXPECT_TRUE(c.exact ? seconds == 0.5 : seconds >= 0.488 && seconds <= 0.5) << run.out;
        EXPECT_EQ(run.out.substr(run.out.find('\n') + 1),
                  "Inserting into opening_plugin.rco...\nPatching the fileheader now...\nAll done!\n");
        const Bytes after = ReadAll(opening);
        if (c.exact) {
            EXPECT_EQ(after, InsertedOpening(before, CopyOf(tone))) << c.name;
        } else {
            const std::optional<vagcodec::DecodedSound> sound =
                vagcodec::DecodeVag(Slice(after, startsound::SoundStart, startsound::SoundLength));
            ASSERT_TRUE(sound) << c.name;
            EXPECT_EQ(sound->sampleRate, ToneRate);
            EXPECT_EQ(Slice(after, startsound::SecondSoundStart, startsound::SoundLength),
                      Slice(after, startsound::SoundStart, startsound::SoundLength));
        }
        ASSERT_EQ(BackupsOf(opening).size(), 1u) << c.name;
        EXPECT_EQ(ReadAll(BackupsOf(opening)[0].path), before);
    }
}

// Refusals of the conversion, with the window's words: nothing written, no
// copy kept.
TEST_F(CliTest, InsertRefusesWhatCannotBeConverted) {
    const std::filesystem::path opening = dir / "opening_plugin.rco";
    const Bytes before = OpeningAtToneRate();
    WriteAll(opening, before);
    WriteAll(dir / "long.wav", WavFile(Tone(9.0, 10000)));
    WriteAll(dir / "empty.wav", {});
    Bytes noSound = WavFile({});
    WriteAll(dir / "silent.wav", noSound);
    WriteAll(dir / "text.mp3", Pattern(3000, 4));
    struct Case {
        std::string name;
        int status;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {"long.wav", 1,
              P(dir / "long.wav") + "\" is 9.000 s long: at 22050 Hz the longest sound that fits is 8.001 s. --fit "
                                    "takes the longest part that fits, from --start (0 by default).\n"},
             {"text.mp3", 1, P(dir / "text.mp3") + "\" is not a sound file that Quirnel can read"},
             {"silent.wav", 1, P(dir / "silent.wav") + "\" holds no sound"},
             {"none.wav", 3, "Nothing was written"},
         }) {
        const ProgramRun run = Cli({"insert", P(opening), P(dir / c.name)});
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        if (c.status == 1) {  // said once, in the log
            EXPECT_EQ(run.out, "Nothing was written.\n") << c.name;
            EXPECT_EQ(run.err.find("Nothing was written"), std::string::npos) << run.err;
        }
        EXPECT_EQ(ReadAll(opening), before) << c.name;
        EXPECT_TRUE(BackupsOf(opening).empty()) << c.name;
    }

    // An opening file not as expected: the window's question about it,
    // answered No unless --yes, after the conversion.
    const Bytes longer = InsertedOpening(OpeningFile(6, 300000), CopyOf(Tone(0.2, 8000)));
    const std::vector<std::int16_t> tone = Tone(0.5, 10000);
    WriteAll(opening, longer);
    WriteAll(dir / "tone.wav", WavFile(tone));
    const ProgramRun no = Cli({"insert", P(opening), P(dir / "tone.wav")});
    EXPECT_EQ(no.status, 1);
    EXPECT_NE(no.err.find(Q(opening) + " is not an opening_plugin.rco as expected: it has 300000 bytes, not 254344.\n"
                                       "Write the new sound over both copies all the same? (--yes answers Yes)\n"),
              std::string::npos)
        << no.err;
    EXPECT_EQ(no.out, "Converted tone.wav: 0.500 s at 22050 Hz\nNothing was written.\n");
    EXPECT_EQ(ReadAll(opening), longer);
    EXPECT_TRUE(BackupsOf(opening).empty());
    const ProgramRun yes = Cli({"insert", P(opening), P(dir / "tone.wav"), "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(ReadAll(opening), InsertedOpening(longer, CopyOf(tone)));
}

#ifdef __linux__
// No command loads Qt; FFmpeg's decoder library only a conversion or a
// measure. The dynamic loader's own record of what it loads tells.
TEST_F(CliTest, OnlyAConversionOrAMeasureLoadsFfmpeg) {
    const std::filesystem::path menu = dir / "topmenu_plugin.rco", opening = dir / "opening_plugin.rco";
    WriteAll(menu, FullMenuFile(English()).bytes);
    WriteAll(opening, OpeningAtToneRate());
    WriteAll(dir / "sound.vag", VagSound(startsound::SoundLength, 9));
    WriteAll(dir / "tone.wav", WavFile(Tone(0.2, 10000)));
    const auto loaded = [](const std::vector<std::string>& args) {
        setenv("LD_DEBUG", "libs", 1);
        const ProgramRun run = Cli(args);
        unsetenv("LD_DEBUG");
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(args) << run.err.substr(run.err.size() - std::min<std::size_t>(run.err.size(), 400));
        EXPECT_NE(run.err.find("find library=libc.so"), std::string::npos) << "no record of the loader";
        EXPECT_EQ(run.err.find("libQt6"), std::string::npos) << ::testing::PrintToString(args);
        return run.err.find("find library=libavcodec") != std::string::npos;
    };
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"captions", P(menu), "--edition", "en"},
             {"patch", P(menu), "--edition", "en", "--slot", "1=x"},
             {"backups", P(menu)},
             {"restore", P(menu)},
             {"extract", P(opening)},
             {"insert", P(opening), P(dir / "sound.vag")},
         })
        EXPECT_FALSE(loaded(args)) << ::testing::PrintToString(args);
    EXPECT_TRUE(loaded({"info", P(opening)}));
    EXPECT_TRUE(loaded({"insert", P(opening), P(dir / "tone.wav")}));
}
#endif

// info: an opening file's sound, a VAG file's and a sound file's; the same
// tone measures the same loudness each way (within the VAG's loss); --json
// says what the plain form does; a sound too short to measure says so.
TEST_F(CliTest, InfoOfEachKindOfFile) {
    const std::vector<std::int16_t> tone = Tone(1.0, 12000);
    WriteAll(dir / "opening_plugin.rco", InsertedOpening(OpeningFile(5), CopyOf(tone)));
    WriteAll(dir / "tone.vag", vagcodec::EncodeVag(tone, ToneRate, "tone"));
    WriteAll(dir / "tone.wav", WavFile(tone));
    WriteAll(dir / "short.wav", WavFile(Tone(0.3, 12000)));
    struct Case {
        std::string name, sound, channels, length;
    };
    // A VAG's length is its decoded samples', its leading silent block and
    // the last block's filling among them, as the window's panel shows it.
    char vagLength[16];
    std::snprintf(vagLength, sizeof vagLength, "%.3f", double(vagcodec::DecodeVag(CopyOf(tone))->samples.size()) / ToneRate);
    std::vector<double> measured;
    for (const Case& c : std::vector<Case>{
             {"opening_plugin.rco", "opening file, first copy", "1", vagLength},
             {"tone.vag", "VAG file", "1", vagLength},
             {"tone.wav", "sound file", "1", "1.000"},
         }) {
        const ProgramRun run = Cli({"info", P(dir / c.name)});
        ASSERT_EQ(run.status, 0) << c.name << run.err;
        const std::string start = "Sound: " + c.sound + "\nSample rate: 22050 Hz\nChannels: " + c.channels +
                                  "\nLength: " + c.length + " s\nLoudness: ";
        ASSERT_EQ(run.out.substr(0, start.size()), start) << run.out;
        double lufs = 0, peak = 0;
        ASSERT_EQ(std::sscanf(run.out.c_str() + start.size(), "%lf LUFS, true peak %lf dBTP", &lufs, &peak), 2) << run.out;
        // A 440 Hz sine at 12000 of 32768: -12.4 LUFS, its peak -8.7 dBTP, as
        // the ffmpeg program's EBU R 128 filter measures its WAV.
        EXPECT_NEAR(lufs, -12.4, 0.2) << c.name;
        EXPECT_NEAR(peak, -8.7, 0.3) << c.name;
        measured.push_back(lufs);

        const ProgramRun json = Cli({"info", P(dir / c.name), "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        char lufsText[16];
        std::snprintf(lufsText, sizeof lufsText, "%.1f", lufs);
        EXPECT_EQ(json.out.rfind("{\"sound\":\"" + c.sound + "\",\"sampleRate\":22050,\"channels\":1,\"seconds\":" +
                                     c.length + ",\"loudness\":\"measured\",\"lufs\":" + lufsText + ",",
                                 0),
                  0u)
            << json.out;
    }
    EXPECT_NEAR(measured[0], measured[2], 0.3);
    EXPECT_DOUBLE_EQ(measured[0], measured[1]);

    const ProgramRun tooShort = Cli({"info", P(dir / "short.wav"), "--json"});
    EXPECT_EQ(tooShort.status, 0) << tooShort.err;
    EXPECT_NE(tooShort.out.find("\"loudness\":\"too short\",\"lufs\":null,\"truePeak\":null"), std::string::npos)
        << tooShort.out;

    WriteAll(dir / "text.mp3", Pattern(3000, 4));
    const ProgramRun refused = Cli({"info", P(dir / "text.mp3")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.find("Nothing was written"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("is not a sound file that Quirnel can read"), std::string::npos) << refused.err;
}

}  // namespace
