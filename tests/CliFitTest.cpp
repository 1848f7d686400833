// quirnel-cli insert's choice of a part of a long sound, its fades and its
// levelling, and extract --wav: the built program on one synthetic sound
// whose tone changes every 0.5 s, so that where a part begins can be read
// back from what was written, decoded by the ffmpeg program.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"
#include "wavsaving/SoundAsWav.h"

// The ffmpeg program is run from the host: on Linux only.
#ifndef _WIN32
namespace {

using namespace clitest;

constexpr std::uint32_t Rate = 22050;
constexpr double Silence = 1.0;    // the sound's first second is silent
constexpr double Seconds = 31.0;   // then 60 tones of 0.5 s
constexpr double Pi = 3.14159265358979;

// The tone at t seconds of the sound: 0 in its silence.
double ToneAt(double t) { return t < Silence ? 0 : 200 + 150 * std::floor((t - Silence) / 0.5); }

std::vector<std::int16_t> Song() {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(Seconds * Rate));
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(std::lround(8000 * std::sin(2 * Pi * ToneAt(double(n) / Rate) * n / Rate)));
    return samples;
}

std::vector<std::int16_t> Tone(double seconds, int amplitude) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * Rate));
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * Pi * 440 * n / Rate)));
    return samples;
}

// An opening file whose sound is the tone at Rate: a conversion keeps the rate.
Bytes OpeningWith(const std::vector<std::int16_t>& sound) {
    Bytes image = vagcodec::EncodeVag(sound, Rate, "ColdBoot.aif");
    image.resize(startsound::SoundLength, 0);
    return InsertedOpening(OpeningFile(5), image);
}

bool HasFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// What a command prints on both its outputs.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// A sound file decoded by the ffmpeg program to 16-bit mono samples at Rate.
std::vector<std::int16_t> FfmpegSamples(const std::filesystem::path& file) {
    const std::filesystem::path raw = std::filesystem::path(file) += ".raw";
    const std::string command = "ffmpeg -loglevel error -y -i '" + P(file) + "' -f s16le -ac 1 -ar " +
                                std::to_string(Rate) + " '" + P(raw) + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const Bytes bytes = ReadAll(raw);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(bytes[2 * n] | bytes[2 * n + 1] << 8);
    return samples;
}

// The first copy of the opening file's sound, as a VAG file of its own: as
// long as its header says (ffmpeg would decode the room's filling too).
std::filesystem::path WrittenVag(const std::filesystem::path& opening) {
    const std::filesystem::path vag = std::filesystem::path(opening) += ".vag";
    const Bytes copy = Slice(ReadAll(opening), startsound::SoundStart, startsound::SoundLength);
    WriteAll(vag, Slice(copy, 0, vagcodec::HeaderSize + vagcodec::ParseVagHeader(copy)->dataSize));
    return vag;
}

double Power(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count, double frequency) {
    // Goertzel's filter: the power at one frequency.
    const double coefficient = 2 * std::cos(2 * Pi * frequency / Rate);
    double s1 = 0, s2 = 0;
    for (std::size_t n = from; n < from + count; ++n) {
        const double s = samples[n] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The sound's tone that is strongest in count samples from.
double DominantTone(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count) {
    double best = 0, strongest = -1;
    for (double tone = 200; tone < 200 + 150 * 60; tone += 150) {
        const double power = Power(samples, from, count, tone);
        if (power > strongest) strongest = power, best = tone;
    }
    return best;
}

double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t n = from; n < from + count; ++n) sum += double(samples[n]) * samples[n];
    return std::sqrt(sum / double(count));
}

// The ffmpeg program's EBU R 128 measure: integrated loudness, true peak.
std::pair<double, double> EbuR128(const std::filesystem::path& file) {
    const std::string text = Output("ffmpeg -nostats -hide_banner -i '" + P(file) + "' -af ebur128=peak=true -f null -");
    const std::size_t summary = text.rfind("Summary:");
    double lufs = 0, peak = 0;
    EXPECT_NE(summary, std::string::npos) << text;
    if (summary == std::string::npos) return {0, 0};
    EXPECT_EQ(std::sscanf(text.c_str() + text.find("I:", summary), "I: %lf LUFS", &lufs), 1) << text;
    EXPECT_EQ(std::sscanf(text.c_str() + text.find("Peak:", summary), "Peak: %lf dBFS", &peak), 1) << text;
    return {lufs, peak};
}

double JsonValue(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\":");
    EXPECT_NE(at, std::string::npos) << key << " in " << json;
    return at == std::string::npos ? NAN : std::atof(json.c_str() + at + key.size() + 3);
}

// The song and an opening file whose sound is a second of a tone.
class CliFitTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (!HasFfmpeg()) GTEST_SKIP() << "ffmpeg is missing: what was written cannot be decoded";
        WriteAll(song, wavsaving::WavImage(Song(), Rate));
        WriteAll(opening, OpeningWith(Tone(1.0, 12000)));
    }
    const std::filesystem::path song = dir / "song.wav", opening = dir / "opening_plugin.rco";
};

// The tone of each 0.25 s of what was written is the song's at start + that
// time, from the first 0.25 s to the last; a fade leaves its last (or first)
// 10 ms at least 40 dB under the part's level; the log says what was taken.
TEST_F(CliFitTest, WritesTheChosenPart) {
    struct Case {
        std::vector<std::string> options;
        double start, length, fadeIn, fadeOut;
        std::string took;
    };
    const double longest = double(vagcodec::MaxSamplesForImageSize(startsound::SoundLength)) / Rate;
    for (const Case& c : std::vector<Case>{
             {{"--fit", "--start", "2"}, 2, longest, 0, 0.5, "Took 2.000 s to 10.001 s of song.wav, fade-out 0.500 s"},
             {{"--start", "12.25", "--length", "3"}, 12.25, 3, 0, 0.5,
              "Took 12.250 s to 15.250 s of song.wav, fade-out 0.500 s"},
             {{"--start", "0:05.500", "--end", "0:09.750", "--fade-out", "0.25"}, 5.5, 4.25, 0, 0.25,
              "Took 5.500 s to 9.750 s of song.wav, fade-out 0.250 s"},
             {{"--start", "first", "--length", "2.5", "--fade-in", "0.5"}, 1, 2.5, 0.5, 0.5,
              "Took 1.000 s to 3.500 s of song.wav, fade-in 0.500 s, fade-out 0.500 s"},
             {{"--fit", "--start", "27"}, 27, 4, 0, 0, "Took 27.000 s to 31.000 s of song.wav"},
         }) {
        const std::string name = ::testing::PrintToString(c.options);
        std::vector<std::string> args{"insert", P(opening), P(song)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Cli(args);
        ASSERT_EQ(run.status, 0) << name << run.err;
        EXPECT_EQ(run.out.rfind("Converted song.wav: 31.000 s at 22050 Hz\n" + c.took + "\nInserting into", 0), 0u)
            << run.out;

        // 28 silent samples lead every image; its last block is filled up.
        const std::vector<std::int16_t> written = FfmpegSamples(WrittenVag(opening));
        const std::size_t length = static_cast<std::size_t>(std::lround(c.length * Rate)), lead = 28;
        ASSERT_GE(written.size(), lead + length) << name;
        EXPECT_LT(written.size(), lead + length + 28) << name;
        const std::size_t quarter = Rate / 4;
        for (std::size_t at = 0; at + quarter <= length; at += quarter)
            EXPECT_EQ(DominantTone(written, lead + at, quarter), ToneAt(c.start + (double(at) + quarter / 2.0) / Rate))
                << name << " at " << double(at) / Rate << " s";
        const double level = Rms(written, lead, length), tenMs = Rate / 100;
        const double lastTenMs = 20 * std::log10(Rms(written, lead + length - tenMs, tenMs) / level);
        if (c.fadeOut > 0) {
            EXPECT_LT(lastTenMs, -40) << name;
        } else {
            EXPECT_GT(lastTenMs, -6) << name;
        }
        if (c.fadeIn > 0) {
            EXPECT_LT(20 * std::log10(Rms(written, lead, tenMs) / level), -40) << name;
        }
    }
}

// Levelling to a number and to the sound being replaced, within 1 LU as
// the ffmpeg program measures it, the true peak at -1 dBTP at most (0.5 dB
// for the codec's error); a target the true peak cannot reach is held and
// said; --json says what was written, the log going to the standard error.
TEST_F(CliFitTest, LevelsThePart) {
    const std::pair<double, double> replaced = EbuR128(WrittenVag(opening));
    struct Case {
        std::vector<std::string> options;
        double target;
        bool capped;
    };
    for (const Case& c : std::vector<Case>{
             {{"--start", "2", "--fit", "--level", "-20", "--json"}, -20, false},
             {{"--start=2", "--fit", "--level=-16", "--json"}, -16, false},
             {{"--start", "2", "--fit", "--level", "--json"}, replaced.first, false},
             {{"--start", "2", "--fit", "--json", "--level", "-2"}, -2, true},
         }) {
        const std::string name = ::testing::PrintToString(c.options);
        WriteAll(opening, OpeningWith(Tone(1.0, 12000)));
        std::vector<std::string> args{"insert", P(opening), P(song)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Cli(args);
        ASSERT_EQ(run.status, 0) << name << run.err;
        EXPECT_NE(run.err.find("Converted song.wav: 31.000 s at 22050 Hz\nTook 2.000 s to 10.001 s of song.wav, "
                               "fade-out 0.500 s, levelled to "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("All done!\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(", held to a true peak of -1.0 dBTP)") != std::string::npos, c.capped) << run.err;
        EXPECT_EQ(run.out.rfind("{\"start\":2.000,\"length\":8.001,\"end\":10.001,\"fadeIn\":0.000,\"fadeOut\":0.500,", 0),
                  0u)
            << run.out;
        EXPECT_NE(run.out.find(std::string("\"capped\":") + (c.capped ? "true" : "false")), std::string::npos) << run.out;

        const auto [lufs, peak] = EbuR128(WrittenVag(opening));
        EXPECT_LE(peak, -0.5) << name;
        EXPECT_NEAR(JsonValue(run.out, "levelledTo"), c.target, 0.051) << run.out;
        EXPECT_NEAR(JsonValue(run.out.substr(run.out.find("\"after\"")), "lufs"), lufs, 0.3) << run.out;
        if (c.capped) {
            EXPECT_LT(lufs, c.target - 0.2) << name;
            EXPECT_NEAR(JsonValue(run.out.substr(run.out.find("\"after\"")), "truePeak"), -1, 0.5) << run.out;
        } else {
            EXPECT_NEAR(lufs, c.target, 1) << name;
        }
    }

    // A replaced sound too short to measure: no levelling to it.
    WriteAll(opening, OpeningWith(Tone(0.2, 12000)));
    const Bytes before = ReadAll(opening);
    const ProgramRun refused = Cli({"insert", P(opening), P(song), "--fit", "--level"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Cannot level to the sound being replaced: it is too short to measure (under 0.4 s)."),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadAll(opening), before);
}

// Refusals, with the file as it was: a long sound with no option, a part
// longer than fits, a start past the end, a sound longer than 10 minutes;
// usage errors in the options.
TEST_F(CliFitTest, RefusesWhatDoesNotFit) {
    const Bytes before = ReadAll(opening);
    const std::string quoted = "\"" + P(song) + "\"";
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {{}, 1,
              quoted + " is 31.000 s long: at 22050 Hz the longest sound that fits is 8.001 s. --fit takes the longest "
                       "part that fits, from --start (0 by default).\n"},
             {{"--start", "2", "--length", "10"}, 1,
              "The part from 2.000 s to 12.000 s of " + quoted +
                  " is 10.000 s long: at 22050 Hz the longest part that fits is 8.001 s.\n"},
             {{"--start", "1:02"}, 1, quoted + " is 31.000 s long: --start 62.000 is past its end.\n"},
             {{"--start", "20"}, 1, "the longest part that fits is 8.001 s (--fit takes it).\n"},
             {{"--length", "1", "--end", "2"}, 2, "--length and --end cannot be given together"},
             {{"--fit", "--length", "2"}, 2, "--fit takes the longest part that fits"},
             {{"--start", "1:5"}, 2, "--start takes a time in seconds (12.5) or m:ss.mmm (1:02.500), not 1:5"},
             {{"--start", "0:75"}, 2, "not 0:75"},
             {{"--fade-in", "-1"}, 2, "--fade-in takes a time"},
             {{"--start", "3", "--end", "2"}, 2, "--end must come after --start"},
             {{"--level", "-90"}, 2, "--level takes a loudness in LUFS"},
             {{"--level", "first"}, 2, "one file too many: first"},
             {{"--level=-90"}, 2, "--level takes a loudness in LUFS from -70 to below 0 (-16), not -90"},
             {{"--level=first"}, 2, "--level takes a loudness in LUFS from -70 to below 0 (-16), not first"},
             {{"--level", "--fit", "--level"}, 2, "--level is given more than once"},
         }) {
        std::vector<std::string> args{"insert", P(opening), P(song)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Cli(args);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.options) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        if (c.status == 1) {  // said once, in the log
            EXPECT_EQ(run.out, "Nothing was written.\n");
            EXPECT_EQ(run.err.find("Nothing was written"), std::string::npos) << run.err;
        }
        EXPECT_EQ(ReadAll(opening), before);
    }
    // Longer than any sound taken whole: refused from the length it states.
    WriteAll(dir / "eleven.wav", wavsaving::WavImage(std::vector<std::int16_t>(11 * 60 * 8000), 8000));
    const ProgramRun eleven = Cli({"insert", P(opening), P(dir / "eleven.wav"), "--fit"});
    EXPECT_EQ(eleven.status, 1) << eleven.err;
    EXPECT_EQ(eleven.err, "\"" + P(dir / "eleven.wav") +
                              "\" is 660.000 s long: the longest sound Quirnel takes is 10 minutes.\n");
    EXPECT_EQ(ReadAll(opening), before);

    WriteAll(dir / "sound.vag", vagcodec::EncodeVag(Tone(1, 8000), Rate, "x"));
    EXPECT_EQ(Cli({"insert", P(opening), P(dir / "sound.vag"), "--fit"}).status, 2);
}

// extract --wav: the boot sound decoded, which the ffmpeg program reads as
// the same samples as the program's own VAG decoder gives (and as its own
// VAG decoder within its rounding); no ColdBoot.vag; an earlier WAV kept.
TEST_F(CliFitTest, ExtractsTheSoundAsWav) {
    const std::filesystem::path wav = dir / "boot.wav";
    const std::vector<std::int16_t> decoded =
        vagcodec::DecodeVag(Slice(ReadAll(opening), startsound::SoundStart, startsound::SoundLength))->samples;
    const ProgramRun run = Cli({"extract", P(opening), "--wav", P(wav)});
    ASSERT_EQ(run.status, 0) << run.err;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", double(decoded.size()) / Rate);
    EXPECT_EQ(run.out, "Opening File: " + P(opening) + "\nSaving the sound as boot.wav: " + seconds +
                           " s at 22050 Hz\nThe sound has been saved as " + P(wav) + "\n");
    EXPECT_EQ(FfmpegSamples(wav), decoded);
    const std::vector<std::int16_t> byFfmpeg = FfmpegSamples(WrittenVag(opening));
    ASSERT_EQ(byFfmpeg.size(), decoded.size());
    for (std::size_t n = 0; n < decoded.size(); ++n) ASSERT_NEAR(byFfmpeg[n], decoded[n], 64) << n;
    EXPECT_FALSE(fileio::FileExists(dir / "ColdBoot.vag"));
    EXPECT_FALSE(fileio::FileExists(std::filesystem::path(wav) += ".partial"));

    // Written over: the earlier WAV kept first.
    const Bytes earlier = ReadAll(wav);
    WriteAll(opening, OpeningWith(Tone(0.5, 4000)));
    const ProgramRun again = Cli({"extract", P(opening), "--wav", P(wav)});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("The earlier boot.wav is kept as "), std::string::npos) << again.out;
    const std::vector<backups::BackupEntry> kept = BackupsOf(wav);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(kept[0].path), earlier);
    EXPECT_EQ(FfmpegSamples(wav),
              vagcodec::DecodeVag(Slice(ReadAll(opening), startsound::SoundStart, startsound::SoundLength))->samples);

    const ProgramRun noSound = Cli({"extract", P(dir / "boot.wav"), "--wav", P(dir / "other.wav")});
    EXPECT_EQ(noSound.status, 1) << noSound.err;
    EXPECT_FALSE(fileio::FileExists(dir / "other.wav"));
}

}  // namespace
#endif
