// quirnel-cli as a script runs it: the built program on small files in a
// folder of their own, its exit status, what it prints and what it leaves.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backups/Backups.h"
#include "cli/BackupsFolder.h"
#include "menutext/LanguageProfile.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"
#include "vagcodec/VagCodec.h"

namespace {

using namespace testsupport;
using menutext::Language;

const menutext::LanguageProfile& English() { return menutext::ProfileFor(Language::English); }
const menutext::LanguageProfile& German() { return menutext::ProfileFor(Language::German); }

ProgramRun Cli(const std::vector<std::string>& args) { return RunTestProgramCapturing("quirnel-cli", args); }

std::string P(const std::filesystem::path& path) { return fileio::DisplayPath(path); }

// Each test keeps its backups in a folder of its own: on Linux the program
// finds it, as the window does, under XDG_DATA_HOME.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef _WIN32
        setenv("XDG_DATA_HOME", (dir / "data").string().c_str(), 1);
#endif
        backupsFolder = cli::BackupsFolder();
        RemoveOwnBackups();
    }
    // On Windows the folder is the user's own: the copies of this test's
    // files (whose folder's name a later run may give again) go with it.
    void TearDown() override { RemoveOwnBackups(); }
    void RemoveOwnBackups() {
        for (const backups::BackupEntry& entry : backups::ListAllBackups(backupsFolder))
            if (entry.record && fileio::DisplayPath(entry.record->origin).rfind(fileio::DisplayPath(dir.path()), 0) == 0)
                for (const std::filesystem::path& file : {entry.path, backups::RecordPath(entry.path)}) {
                    std::error_code error;
                    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                                 std::filesystem::perm_options::add, error);
                    std::filesystem::remove(file, error);
                }
    }
    // The copies this test's files left in the backups folder.
    std::vector<backups::BackupEntry> BackupsOf(const std::filesystem::path& file) {
        std::vector<backups::BackupEntry> own;
        for (const backups::BackupEntry& entry : backups::ListBackups(backupsFolder, file.filename()))
            if (entry.record && fileio::IsSameFolder(fileio::FolderOf(entry.record->origin), fileio::FolderOf(file)))
                own.push_back(entry);
        return own;
    }
    TempDir dir;
    std::filesystem::path backupsFolder;
};

TEST_F(CliTest, HelpVersionAndUsageErrors) {
    const ProgramRun help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"captions", "patch", "extract", "insert", "backups", "restore", "info", "--version", "--yes"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    EXPECT_EQ(help.err, "");
    const ProgramRun version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quirnel-cli ", 0), 0u) << version.out;

    WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(English()).bytes);
    const std::string menu = P(dir / "topmenu_plugin.rco");
    const std::vector<std::vector<std::string>> usageErrors = {
        {},
        {"frobnicate"},
        {"captions", menu},
        {"captions", menu, "--edition", "fr"},
        {"captions", "--edition", "en"},
        {"captions", menu, "--edition", "en", "--colour"},
        {"patch", menu, "--edition", "en", "--slot"},
        {"patch", menu, "--edition", "en", "--slot", "21=x"},
        {"patch", menu, "--edition", "en", "--slot", "x"},
        {"insert", menu},
        {"restore", menu, "--copy"},
        {"backups", menu, menu},
        {"info"},
        {"info", menu, "--yes"},
        {"info", menu, menu},
    };
    for (const auto& args : usageErrors) {
        const ProgramRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("Usage: quirnel-cli"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Captions with what the plain form must escape, at the English places:
// each fills its room, with trailing spaces the window leaves out.
Bytes MenuWithOddCaptions() {
    Bytes bytes = FullMenuFile(English()).bytes;
    const auto put = [&](int slot, std::u16string text) {
        text.resize(static_cast<std::size_t>(English().places[slot - 1].limit), u' ');
        Put(bytes, English().places[slot - 1].offset, Utf16Field(text));
    };
    for (int slot = 1; slot <= 20; ++slot) put(slot, u"S" + std::u16string(1, static_cast<char16_t>(u'a' + slot)));
    put(1, u"");
    put(2, u"a\\b\t\u00E4\u00DF");
    put(3, u"x\x01y\u0085z\n\r\"");
    return bytes;
}

TEST_F(CliTest, CaptionsPlainAndJson) {
    WriteAll(dir / "topmenu_plugin.rco", MenuWithOddCaptions());
    const std::string menu = P(dir / "topmenu_plugin.rco");
    std::string plain = "\na\\\\b\\t\xC3\xA4\xC3\x9F\nx\\x01y\\x85z\\n\\r\"\n";
    std::string json = "[\"\",\"a\\\\b\\t\xC3\xA4\xC3\x9F\",\"x\\u0001y\xC2\x85z\\n\\r\\\"\"";
    for (int slot = 4; slot <= 20; ++slot) {
        plain += "S" + std::string(1, static_cast<char>('a' + slot)) + "\n";
        json += ",\"S" + std::string(1, static_cast<char>('a' + slot)) + "\"";
    }
    json += "]\n";
    const ProgramRun run = Cli({"captions", menu, "--edition", "en"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain);
    EXPECT_EQ(run.err, "");
    const ProgramRun asJson = Cli({"captions", menu, "--edition", "en", "--json"});
    EXPECT_EQ(asJson.status, 0);
    EXPECT_EQ(asJson.out, json);

    const ProgramRun missing = Cli({"captions", P(dir / "none.rco"), "--edition", "en"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err, "");
}

// What captions prints, patched into another file by --from, gives back the
// file byte for byte: every character from 1 to 255 in every slot's room.
TEST_F(CliTest, FromRoundTrip) {
    for (Language language : {Language::English, Language::German}) {
        const auto& profile = menutext::ProfileFor(language);
        const std::string edition = language == Language::German ? "de" : "en";
        const Bytes original = FullMenuFile(profile).bytes;
        WriteAll(dir / "original.rco", original);
        const ProgramRun captions = Cli({"captions", P(dir / "original.rco"), "--edition", edition});
        ASSERT_EQ(captions.status, 0) << captions.err;
        WriteAll(dir / "captions.txt", Bytes(captions.out.begin(), captions.out.end()));

        Bytes other = original;
        for (int n = 0; n < menutext::SlotCount; ++n)
            Put(other, profile.places[n].offset, PatchedField("", profile.places[n].limit));
        WriteAll(dir / "topmenu_plugin.rco", other);
        const ProgramRun patch =
            Cli({"patch", P(dir / "topmenu_plugin.rco"), "--edition", edition, "--from", P(dir / "captions.txt")});
        EXPECT_EQ(patch.status, 0) << patch.err;
        EXPECT_EQ(patch.out, P(dir / "topmenu_plugin.rco") + " patched!\n");
        EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), original) << edition;

        // As a Windows editor saves it: a byte order mark, CR LF line ends.
        std::string windows = "\xEF\xBB\xBF";
        for (char c : captions.out) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteAll(dir / "captions.txt", Bytes(windows.begin(), windows.end()));
        WriteAll(dir / "topmenu_plugin.rco", other);
        const ProgramRun crlf =
            Cli({"patch", P(dir / "topmenu_plugin.rco"), "--edition", edition, "--from", P(dir / "captions.txt")});
        EXPECT_EQ(crlf.status, 0) << crlf.err;
        EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), original) << edition;
    }
}

TEST_F(CliTest, PatchSlotsKeepsTheOthersAndABackup) {
    const Bytes original = FullMenuFile(English()).bytes;
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    WriteAll(file, original);
    // A raw tab becomes a space, as in the window's edits; "\\t" is a tab.
    const ProgramRun run = Cli({"patch", P(file), "--edition", "en", "--slot", "2=Gr\xC3\xBC\xC3\x9F" "e", "--slot",
                                "3=Gr\xC3\xBC\xC3\x9F" "e\tA\\tB", "--slot", "20=\\\\x", "--slot", "2=Menu"});
    EXPECT_EQ(run.status, 0) << run.err;
    Bytes expected = original;
    Put(expected, English().places[1].offset, PatchedField("Menu", English().places[1].limit));
    Put(expected, English().places[2].offset, PatchedField("Gr\xFC\xDF" "e A\tB", English().places[2].limit));
    Put(expected, English().places[19].offset, PatchedField("\\x", English().places[19].limit));
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_NE(run.err.find("Slot 3: Made 1 line break or tab a space"), std::string::npos) << run.err;
    const std::vector<backups::BackupEntry> kept = BackupsOf(file);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(kept[0].path), original);

    WriteAll(file, original);
    const ProgramRun escapes = Cli({"patch", P(file), "--edition", "en", "--slot", "2=\xC3\xA4\\tb\\x7F\\xff"});
    EXPECT_EQ(escapes.status, 0) << escapes.err;
    expected = original;
    Put(expected, English().places[1].offset, PatchedField("\xE4\tb\x7F\xFF", English().places[1].limit));
    EXPECT_EQ(ReadAll(file), expected);
}

// Every refusal leaves the file as it was and keeps no copy.
TEST_F(CliTest, PatchRefusals) {
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    const Bytes english = FullMenuFile(English()).bytes;
    // A German file with short texts at the English places, so that it
    // loads as English and is found to be German.
    Bytes german = FullMenuFile(German()).bytes;
    for (const menutext::SlotPlace& place : English().places) Put(german, place.offset, Utf16Field(u"ab"));
    // And a file of neither edition.
    Bytes neither = english;
    for (const menutext::SlotPlace& place : German().places) Put(neither, place.offset, Utf16Field(u"ab"));
    Put(neither, English().places[0].offset, Utf16Field(u"ab"));
    WriteAll(dir / "nineteen.txt", Bytes(19, '\n'));
    WriteAll(dir / "latin.txt", [] {
        std::string lines;
        for (int n = 0; n < 20; ++n) lines += n == 4 ? "\xE2\x82\xAC\n" : "x\n";
        return Bytes(lines.begin(), lines.end());
    }());
    // Bytes that are no UTF-8 come in a file: Windows hands a program its
    // arguments as UTF-16.
    WriteAll(dir / "broken.txt", [] {
        std::string lines;
        for (int n = 0; n < 20; ++n) lines += n == 6 ? "a\xC3\n" : "x\n";
        return Bytes(lines.begin(), lines.end());
    }());
    struct Case {
        Bytes file;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said;
    };
    const std::string tooLong(static_cast<std::size_t>(English().places[0].limit) + 1, 'x');
    const std::vector<Case> cases = {
        {english, {"--edition", "en", "--slot", "1=" + tooLong}, 1, {"longer than their place in the file"}},
        {english, {"--edition", "en", "--slot", "3=\xE2\x82\xAC"}, 1, {"slot 3", "outside ISO 8859-1"}},
        {english, {"--edition", "en", "--slot", "3=a\\qb"}, 1, {"slot 3", "backslash"}},
        {english, {"--edition", "en", "--slot", "3=a\\x00"}, 1, {"slot 3", "\\x00"}},
        {english, {"--edition", "en", "--from", P(dir / "broken.txt")}, 1, {"slot 7", "not UTF-8"}},
        {english, {"--edition", "en", "--from", P(dir / "nineteen.txt")}, 1, {"19 lines, not twenty"}},
        {english, {"--edition", "en", "--from", P(dir / "latin.txt")}, 1, {"slot 5", "outside ISO 8859-1"}},
        {english, {"--edition", "en", "--from", P(dir / "none.txt")}, 3, {"Nothing was written"}},
        {german,
         {"--edition", "en", "--slot", "1=x"},
         1,
         {P(file) + " is not a topmenu_plugin.rco of the English edition: the texts of ", "It is one of the German edition.",
          "Patch it all the same? (--yes answers Yes)\n"}},
        {neither,
         {"--edition", "de"},
         1,
         {"of the German edition", "It is not one of the English edition either.", "(--yes answers Yes)"}},
    };
    for (const Case& c : cases) {
        WriteAll(file, c.file);
        std::vector<std::string> args{"patch", P(file)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = Cli(args);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args) << run.err;
        for (const std::string& words : c.said) EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadAll(file), c.file);
        EXPECT_TRUE(BackupsOf(file).empty());
    }
    const ProgramRun missing = Cli({"patch", P(dir / "none.rco"), "--edition", "en"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("Nothing was written"), std::string::npos) << missing.err;
    EXPECT_FALSE(fileio::FileExists(dir / "none.rco"));

    // --yes patches at the given edition's places, over what is there.
    WriteAll(file, german);
    const ProgramRun yes = Cli({"patch", P(file), "--edition", "en", "--slot", "1=x", "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    Bytes expected = german;
    for (int n = 0; n < menutext::SlotCount; ++n)
        Put(expected, English().places[n].offset, PatchedField(n == 0 ? "x" : "ab", English().places[n].limit));
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_EQ(BackupsOf(file).size(), 1u);
}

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
    EXPECT_NE(no.err.find(P(opening) + " is not an opening_plugin.rco as expected: it has 300000 bytes, not 254344"),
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

    const ProgramRun missing = Cli({"extract", P(dir / "none.rco")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err, "Nothing was extracted: there is no file " + P(dir / "none.rco") + "\n");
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
             {opening, dir / "tune.wav", 1, "Hz, which is not plausible (1000 to 96000 Hz). Nothing was written."},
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
                                    "takes the longest part that fits, from --start (0 by default). Nothing was "
                                    "written.\n"},
             {"text.mp3", 1, P(dir / "text.mp3") + "\" is not a sound file that Quirnel can read"},
             {"silent.wav", 1, P(dir / "silent.wav") + "\" holds no sound"},
             {"none.wav", 3, "Nothing was written"},
         }) {
        const ProgramRun run = Cli({"insert", P(opening), P(dir / c.name)});
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        if (c.status == 1) {
            EXPECT_EQ(run.out, "Nothing was written.\n") << c.name;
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
    EXPECT_NE(no.err.find(P(opening) + " is not an opening_plugin.rco as expected: it has 300000 bytes, not 254344.\n"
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

// A copy kept by the core as the window keeps it, listed and restored by
// the command line; a copy from another folder, though kept later, listed
// after the file's own, as the window lists it, and restored only with --yes.
TEST_F(CliTest, BackupsAndRestoreAcrossFrontEnds) {
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    const Bytes before = FullMenuFile(English()).bytes, now = FullMenuFile(German()).bytes;
    WriteAll(file, now);
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(1);
    const backups::KeptCopy kept = backups::Keep(backupsFolder, file, before, when);
    std::filesystem::create_directories(dir / "elsewhere");
    const Bytes elsewhere = Pattern(25000, 11);
    const backups::KeptCopy other =
        backups::Keep(backupsFolder, dir / "elsewhere" / "topmenu_plugin.rco", elsewhere, when + std::chrono::minutes(30));

    const ProgramRun list = Cli({"backups", P(file)});
    EXPECT_EQ(list.status, 0) << list.err;
    const std::string keptLine = "\t25000 bytes\t" + P(dir.path()) + "\ta menu file of the English edition\t" +
                                 P(kept.path.filename()) + "\n";
    EXPECT_NE(list.out.find(keptLine), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\t25000 bytes\t" + P(dir / "elsewhere") + "\t"), std::string::npos) << list.out;
    EXPECT_LT(list.out.find(keptLine), list.out.find(P(dir / "elsewhere"))) << "the file's own copy first";

    const ProgramRun restored = Cli({"restore", P(file)});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_NE(restored.out.find(P(file) + " is restored to its copy of "), std::string::npos) << restored.out;
    EXPECT_NE(restored.out.find("The bytes it held are kept as "), std::string::npos);

    const ProgramRun no = Cli({"restore", P(file), "--copy", P(other.path.filename())});
    EXPECT_EQ(no.status, 1);
    EXPECT_NE(no.err.find("This copy came from " + P(dir / "elsewhere" / "topmenu_plugin.rco") + ", not from " + P(file)),
              std::string::npos)
        << no.err;
    EXPECT_NE(no.err.find("Its current bytes are kept as a backup first. (--yes answers Yes)\n"), std::string::npos);
    EXPECT_EQ(ReadAll(file), before);
    const ProgramRun yes = Cli({"restore", P(file), "--copy", P(other.path.filename()), "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(ReadAll(file), elsewhere);

    const ProgramRun unknown = Cli({"restore", P(file), "--copy", "no such copy.rco"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(ReadAll(file), elsewhere);
    const ProgramRun noneOfItsOwn = Cli({"restore", P(dir / "elsewhere" / "opening_plugin.rco")});
    EXPECT_EQ(noneOfItsOwn.status, 1);
    EXPECT_NE(noneOfItsOwn.err.find("there is no backup of"), std::string::npos) << noneOfItsOwn.err;
}

}  // namespace
