// quirnel-cli's arguments, help, captions and patch.
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "support/JsonValue.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"

namespace {

using namespace clitest;

// Help and version exit 0 with their text on the standard output; every malformed command line
// below exits 2 with the usage on the standard error and nothing on the standard output.
TEST_F(CliTest, HelpVersionAndUsageErrors) {
    const ProgramRun help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    // Each command and the two options --version and --yes must appear somewhere in the general
    // help.
    for (const char* command : {"captions", "patch", "extract", "insert", "backups", "restore", "info", "--version", "--yes"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    EXPECT_EQ(help.err, "");
    const ProgramRun version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with start 0 matches only at the very start, so this checks that the output begins
    // with the program's name.
    EXPECT_EQ(version.out.rfind("quirnel-cli ", 0), 0u) << version.out;

    // A real English menu file, so the failures below come from the arguments and not from a
    // missing file, which exits 3 instead.
    WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(English()).bytes);
    const std::string menu = P(dir / "topmenu_plugin.rco");
    // In turn: no command, an unknown one, captions without --edition, an edition other than en or
    // de, no file, an unknown option, --slot with no value, slot 21 of twenty, a slot without "=",
    // insert without its sound, --copy with nothing after it, two files for backups, info without
    // a file, info with --yes, and info with two files.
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
        // Status 2 marks usage errors; in the tests below, refusals of a file's contents exit 1
        // and a missing file exits 3.
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("Usage: quirnel-cli"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Captions with what the plain form must escape, at the English places:
// each fills its room, with trailing spaces the window leaves out.
Bytes MenuWithOddCaptions() {
    // Starts from a whole English menu, so only the twenty caption fields differ from it.
    Bytes bytes = FullMenuFile(English()).bytes;
    // Pads the text with spaces to the slot's limit, so the field fills its room; slots count from
    // 1, the places from 0.
    const auto put = [&](int slot, std::u16string text) {
        text.resize(static_cast<std::size_t>(English().places[slot - 1].limit), u' ');
        Put(bytes, English().places[slot - 1].offset, Utf16Field(text));
    };
    // Slot n gets "S" and the letter n places after 'a': slot 1 "Sb", slot 4 "Se", slot 20 "Su";
    // slots 1 to 3 are overwritten next.
    for (int slot = 1; slot <= 20; ++slot) put(slot, u"S" + std::u16string(1, static_cast<char16_t>(u'a' + slot)));
    // Only spaces: in the printed form this slot is an empty line.
    put(1, u"");
    // A backslash, a tab and two letters of ISO 8859-1 beyond ASCII.
    put(2, u"a\\b\t\u00E4\u00DF");
    // Control characters below and above 0x7F, a line feed, a carriage return and a double quote.
    put(3, u"x\x01y\u0085z\n\r\"");
    return bytes;
}

TEST_F(CliTest, CaptionsPlainAndJson) {
    WriteAll(dir / "topmenu_plugin.rco", MenuWithOddCaptions());
    const std::string menu = P(dir / "topmenu_plugin.rco");
    // Plain form: the padding is gone, a backslash is doubled, tab, line feed and carriage return
    // become \t, \n and \r, the other control characters \xHH, the two letters their UTF-8, and
    // the quote stays as it is.
    std::string plain = "\na\\\\b\\t\xC3\xA4\xC3\x9F\nx\\x01y\\x85z\\n\\r\"\n";
    std::string json = "[\"\",\"a\\\\b\\t\xC3\xA4\xC3\x9F\",\"x\\u0001y\xC2\x85z\\n\\r\\\"\"";
    // Slots 4 to 20 carry their plain captions, slot n's letter 'a' + n matching the file built
    // above.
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

    // A file that isn't there: status 3, some message, and no listing at all.
    const ProgramRun missing = Cli({"captions", P(dir / "none.rco"), "--edition", "en"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err, "");
}

// What captions prints, patched into another file by --from, gives back the
// file byte for byte: every character from 1 to 255 in every slot's room.
TEST_F(CliTest, FromRoundTrip) {
    // The round trip runs once per edition, each with its own places and edition flag.
    for (Language language : {Language::English, Language::German}) {
        const auto& profile = menutext::ProfileFor(language);
        const std::string edition = language == Language::German ? "de" : "en";
        const Bytes original = FullMenuFile(profile).bytes;
        WriteAll(dir / "original.rco", original);
        // The plain listing is saved unchanged as the text file that --from reads back.
        const ProgramRun captions = Cli({"captions", P(dir / "original.rco"), "--edition", edition});
        ASSERT_EQ(captions.status, 0) << captions.err;
        WriteAll(dir / "captions.txt", Bytes(captions.out.begin(), captions.out.end()));

        // Every slot is blanked, so only a full restore of all twenty captions makes the file
        // equal the original.
        Bytes other = original;
        for (int n = 0; n < menutext::SlotCount; ++n)
            Put(other, profile.places[n].offset, PatchedField("", profile.places[n].limit));
        WriteAll(dir / "topmenu_plugin.rco", other);
        const ProgramRun patch =
            Cli({"patch", P(dir / "topmenu_plugin.rco"), "--edition", edition, "--from", P(dir / "captions.txt")});
        EXPECT_EQ(patch.status, 0) << patch.err;
        // On success the only standard output is the file's path and "patched!".
        EXPECT_EQ(patch.out, P(dir / "topmenu_plugin.rco") + " patched!\n");
        EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), original) << edition;

        // As a Windows editor saves it: a byte order mark, CR LF line ends.
        std::string windows = "\xEF\xBB\xBF";
        // Each line feed becomes CR LF, after a UTF-8 byte order mark: the patch must drop both to
        // give the same bytes back.
        for (char c : captions.out) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteAll(dir / "captions.txt", Bytes(windows.begin(), windows.end()));
        WriteAll(dir / "topmenu_plugin.rco", other);
        const ProgramRun crlf =
            Cli({"patch", P(dir / "topmenu_plugin.rco"), "--edition", edition, "--from", P(dir / "captions.txt")});
        EXPECT_EQ(crlf.status, 0) << crlf.err;
        EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), original) << edition;
    }
}

// Several --slot options in one run: the slots named change, all others and the rest of the file
// stay, and one backup holds the file as it was.
TEST_F(CliTest, PatchSlotsKeepsTheOthersAndABackup) {
    const Bytes original = FullMenuFile(English()).bytes;
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    WriteAll(file, original);
    // A raw tab becomes a space, as in the window's edits; "\\t" is a tab.
    const ProgramRun run = Cli({"patch", P(file), "--edition", "en", "--slot", "2=Gr\xC3\xBC\xC3\x9F" "e", "--slot",
                                "3=Gr\xC3\xBC\xC3\x9F" "e\tA\\tB", "--slot", "20=\\\\x", "--slot", "2=Menu"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Slot 2 is named twice; the later "Menu" is what the file ends with.
    Bytes expected = original;
    Put(expected, English().places[1].offset, PatchedField("Menu", English().places[1].limit));
    // The expected field is given one byte per character, the character's code: ü and ß, passed as
    // UTF-8 on the command line, end as single bytes, the raw tab as a space and the escaped \t as
    // a tab.
    Put(expected, English().places[2].offset, PatchedField("Gr\xFC\xDF" "e A\tB", English().places[2].limit));
    // The argument's doubled backslash is an escape for one backslash, so slot 20 holds a
    // backslash and an x.
    Put(expected, English().places[19].offset, PatchedField("\\x", English().places[19].limit));
    EXPECT_EQ(ReadAll(file), expected);
    // The standard error counts the raw tab it turned into a space, for the slot it was in.
    EXPECT_NE(run.err.find("Slot 3: Made 1 line break or tab a space"), std::string::npos) << run.err;
    // The backup is found by file name and origin folder, and it must hold the bytes from before
    // the patch.
    const std::vector<backups::BackupEntry> kept = BackupsOf(file);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(kept[0].path), original);

    // The file is reset, so this run's expectation starts from the original again.
    WriteAll(file, original);
    // Hex escapes take lowercase digits and reach up to 0xFF; \x7F and \xff become those single
    // bytes.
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
    // "ab" at each English place makes it load as English, though its other bytes are the German
    // edition's.
    for (const menutext::SlotPlace& place : English().places) Put(german, place.offset, Utf16Field(u"ab"));
    // And a file of neither edition.
    Bytes neither = english;
    // English bytes with "ab" at the German places, and at English slot 1 too, so that it passes
    // as neither edition.
    for (const menutext::SlotPlace& place : German().places) Put(neither, place.offset, Utf16Field(u"ab"));
    Put(neither, English().places[0].offset, Utf16Field(u"ab"));
    // Nineteen empty lines: one short of the twenty slots that --from needs.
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
    // One character more than slot 1's limit.
    const std::string tooLong(static_cast<std::size_t>(English().places[0].limit) + 1, 'x');
    // Each case: the file to start from, the options after "patch FILE", the exit status, and
    // phrases that the standard error must contain.
    const std::vector<Case> cases = {
        {english, {"--edition", "en", "--slot", "1=" + tooLong}, 1, {"longer than their place in the file"}},
        {english, {"--edition", "en", "--slot", "3=a\xD0\x96"}, 1, {"slot 3, character 2: '\xD0\x96' (U+0416) is outside ISO 8859-1"}},
        {english, {"--edition", "en", "--slot", "3=a\\qb"}, 1, {"slot 3", "backslash"}},
        {english, {"--edition", "en", "--slot", "3=a\\x00"}, 1, {"slot 3", "\\x00"}},
        {english, {"--edition", "en", "--from", P(dir / "broken.txt")}, 1, {"slot 7", "not UTF-8"}},
        {english, {"--edition", "en", "--from", P(dir / "nineteen.txt")}, 1, {"19 lines, not twenty"}},
        {english, {"--edition", "en", "--from", P(dir / "latin.txt")}, 1, {"slot 5, character 1: '\xE2\x82\xAC' (U+20AC) is outside ISO 8859-1"}},
        {english, {"--edition", "en", "--from", P(dir / "none.txt")}, 3, {"Nothing was written"}},
        {german,
         {"--edition", "en", "--slot", "1=x"},
         1,
         {Q(file) + " is not a topmenu_plugin.rco of the English edition: the texts of ", "It is one of the German edition.",
          "Patch it all the same? (--yes answers Yes)\n"}},
        {neither,
         {"--edition", "de"},
         1,
         {"of the German edition", "It is not one of the English edition either.", "(--yes answers Yes)"}},
    };
    // For each refusal the file is written fresh, and afterwards it must be unchanged, with no
    // output and no backup.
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
    // A patch on a missing file exits 3 and does not create the file.
    const ProgramRun missing = Cli({"patch", P(dir / "none.rco"), "--edition", "en"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("Nothing was written"), std::string::npos) << missing.err;
    EXPECT_FALSE(fileio::FileExists(dir / "none.rco"));

    // --yes patches at the given edition's places, over what is there.
    WriteAll(file, german);
    // With --yes the German file is patched at the English places without asking.
    const ProgramRun yes = Cli({"patch", P(file), "--edition", "en", "--slot", "1=x", "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    Bytes expected = german;
    // Every slot is written back in PatchedField's form: slot 1 as "x", the rest with the "ab"
    // they held.
    for (int n = 0; n < menutext::SlotCount; ++n)
        Put(expected, English().places[n].offset, PatchedField(n == 0 ? "x" : "ab", English().places[n].limit));
    EXPECT_EQ(ReadAll(file), expected);
    // A backup is kept, as for any patch.
    EXPECT_EQ(BackupsOf(file).size(), 1u);
}

// A menu file of the English edition with plain captions: "S1" to "S20",
// "Games" in slots 5 and 6.
std::string PlainCaption(int slot) { return slot == 5 || slot == 6 ? "Games" : "S" + std::to_string(slot); }

Bytes PlainMenu() {
    // Like MenuWithOddCaptions, but with plain captions, each padded with spaces to its slot's
    // limit.
    Bytes bytes = FullMenuFile(English()).bytes;
    for (int slot = 1; slot <= 20; ++slot) {
        const std::string caption = PlainCaption(slot);
        std::u16string text(caption.begin(), caption.end());
        text.resize(static_cast<std::size_t>(English().places[slot - 1].limit), u' ');
        Put(bytes, English().places[slot - 1].offset, Utf16Field(text));
    }
    return bytes;
}

// Every command's help, help anywhere, "=" values, the long form and JSON,
// each with its exit status and what it prints, parsed.
TEST_F(CliTest, Invocations) {
    WriteAll(dir / "topmenu_plugin.rco", PlainMenu());
    const std::string menu = P(dir / "topmenu_plugin.rco");
    // Slots 1–3 Misc, 4–8 Main Menu, 9–18 Settings Menu, 19–20 Game Menu.
    const auto groupOf = [](int slot) {
        return std::string(slot <= 3 ? "Misc" : slot <= 8 ? "Main Menu" : slot <= 18 ? "Settings Menu" : "Game Menu");
    };
    std::string plain, tabbed;
    for (int slot = 1; slot <= 20; ++slot) {
        const std::string group = groupOf(slot);
        plain += PlainCaption(slot) + "\n";
        // --long gives one tab-separated line per slot: number, group, limit and caption; slot 5,
        // for example, reads "5", "Main Menu", its limit, then "Games".
        tabbed += std::to_string(slot) + "\t" + group + "\t" + std::to_string(English().places[slot - 1].limit) + "\t" +
                  PlainCaption(slot) + "\n";
    }
    // Builds a checker for a command's help: its standard output starts with the command's usage
    // line, and example lines follow.
    const auto helpOf = [](const std::string& command) {
        return [command](const ProgramRun& run) {
            EXPECT_EQ(run.out.rfind("Usage: quirnel-cli " + command + " ", 0), 0u) << run.out;
            // One example, or more, one a line.
            const std::size_t example = run.out.find("\nExample");
            ASSERT_NE(example, std::string::npos) << run.out;
            // "\nExample" is 8 characters, so example + 8 is just past the word: either ":" comes
            // there, or "s:" for several examples, each followed by an indented command line.
            EXPECT_TRUE(run.out.find(":\n  quirnel-cli " + command + " ", example) == example + 8 ||
                        run.out.find("s:\n  quirnel-cli " + command + " ", example) == example + 8)
                << run.out;
        };
    };
    // The exact standard output.
    const auto is = [](const std::string& expected) {
        return [expected](const ProgramRun& run) { EXPECT_EQ(run.out, expected); };
    };
    // The --long --json form: an array of twenty objects, each with slot, limit, text and group.
    const auto longJson = [groupOf](const ProgramRun& run) {
        const std::optional<JsonValue> json = ParseJson(run.out);
        ASSERT_TRUE(json) << run.out;
        ASSERT_EQ(json->items.size(), 20u);
        for (int slot = 1; slot <= 20; ++slot) {
            const JsonValue& object = json->items[static_cast<std::size_t>(slot - 1)];
            EXPECT_EQ(object["slot"].number, slot);
            EXPECT_EQ(object["limit"].number, English().places[slot - 1].limit);
            EXPECT_EQ(object["text"].text, PlainCaption(slot));
            EXPECT_EQ(object["group"].text, groupOf(slot));
        }
    };
    // The short --json form: an array of twenty caption strings.
    const auto shortJson = [](const ProgramRun& run) {
        const std::optional<JsonValue> json = ParseJson(run.out);
        ASSERT_TRUE(json) << run.out;
        ASSERT_EQ(json->items.size(), 20u);
        for (int slot = 1; slot <= 20; ++slot) EXPECT_EQ(json->items[static_cast<std::size_t>(slot - 1)].text, PlainCaption(slot));
    };
    // The standard output contains the text.
    const auto has = [](const std::string& said) {
        return [said](const ProgramRun& run) { EXPECT_NE(run.out.find(said), std::string::npos) << run.out; };
    };
    // A usage error: nothing on the standard output, the message on the standard error.
    const auto usage = [](const std::string& said) {
        return [said](const ProgramRun& run) {
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        };
    };
    struct Case {
        std::vector<std::string> args;
        int status;
        std::function<void(const ProgramRun&)> check;
    };
    // Help wins wherever it stands, even next to an invalid --edition fr; "=" splits at its first
    // sign, so --edition=de=x has the value de=x; --help right after --slot is taken as the slot's
    // value and fails.
    std::vector<Case> cases = {
        {{"-h"}, 0, [](const ProgramRun& run) { EXPECT_NE(run.out.find("restore FILE"), std::string::npos); }},
        {{"captions", menu, "-h", "--edition", "fr"}, 0, helpOf("captions")},
        {{"patch", menu, "--edition=en", "--help"}, 0, helpOf("patch")},
        {{"patch", menu, "--edition=en", "--slot", "--help"}, 2, usage("--slot takes N=TEXT")},
        {{"captions", menu, "--edition=en"}, 0, is(plain)},
        {{"captions", menu, "--edition=de=x"}, 2, usage("--edition takes en or de, not de=x")},
        {{"captions", menu, "--edition", "en", "--json=yes"}, 2, usage("--json takes no value")},
        {{"captions", menu, "--edition", "en", "--long"}, 0, is(tabbed)},
        {{"captions", menu, "--long", "--edition", "en", "--json"}, 0, longJson},
        {{"captions", menu, "--edition", "en", "--json"}, 0, shortJson},
        // An optional value is the next argument only when that is a number.
        {{"insert", "--level", "--help"}, 0, helpOf("insert")},
        // Several examples: one a line, apart in the whole help.
        {{"insert", "-h"}, 0, has("\nExamples:\n  quirnel-cli insert opening_plugin.rco chime.wav\n"
                                "  quirnel-cli insert opening_plugin.rco song.mp3 --fit\n")},
        {{"--help"}, 0, has("\n  quirnel-cli insert opening_plugin.rco chime.wav\n\n"
                           "  quirnel-cli insert opening_plugin.rco song.mp3 --fit\n\n")},
    };
    // Each remaining command answers --help with its own usage and examples.
    for (const char* command : {"extract", "insert", "backups", "restore"})
        cases.push_back({{command, "--help"}, 0, helpOf(command)});
    for (const Case& c : cases) {
        const ProgramRun run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args) << run.err;
        c.check(run);
    }
    // None of these runs wrote to the menu file, whether a listing, help or a failed patch.
    EXPECT_EQ(ReadAll(dir / "topmenu_plugin.rco"), PlainMenu());
}

// --replace gives every slot whose caption is OLD the new one; an OLD no
// slot has is refused, with the captions the file has.
TEST_F(CliTest, PatchReplacesByCaption) {
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    WriteAll(file, PlainMenu());
    // "Gamez" matches no caption: exit 1, and the standard error lists every slot as its number
    // and its quoted caption.
    const ProgramRun none = Cli({"patch", P(file), "--edition", "en", "--replace", "Gamez=Play"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    for (const std::string& said : {std::string("no caption of ") + Q(file) + " is \"Gamez\"", std::string("1 \"S1\""),
                                    std::string("5 \"Games\""), std::string("20 \"S20\"")})
        EXPECT_NE(none.err.find(said), std::string::npos) << none.err;
    EXPECT_EQ(ReadAll(file), PlainMenu());
    EXPECT_TRUE(BackupsOf(file).empty());

    // With "=", the option's value is "Games=Play", which matches slots 5 and 6; slot 6 ends as
    // "Fun", from --slot, so only slot 5 becomes "Play".
    const ProgramRun found = Cli({"patch", P(file), "--edition", "en", "--replace=Games=Play", "--slot", "6=Fun"});
    EXPECT_EQ(found.status, 0) << found.err;
    Bytes expected = PlainMenu();
    Put(expected, English().places[4].offset, PatchedField("Play", English().places[4].limit));
    Put(expected, English().places[5].offset, PatchedField("Fun", English().places[5].limit));
    EXPECT_EQ(ReadAll(file), expected);
}

// A file of the other edition is refused by captions (exit 1, the hint on
// the standard error, nothing on the standard output), also where its strings
// at the chosen edition's places run past the bound of a load; patch asks,
// and with --yes writes at that edition's places.
TEST_F(CliTest, OtherEditionIsRefused) {
    // A German file with short UTF-16 strings at the English places.
    Bytes shortStrings = FullMenuFile(German()).bytes;
    for (const menutext::SlotPlace& place : English().places) Put(shortStrings, place.offset, Utf16Field(u"ab"));
    Bytes longStrings = FullMenuFile(German()).bytes;  // no 0 unit from the English places to past 2048 bytes on
    // From the first English place to byte 19500 every byte is 0x41, so no zero unit ends a string
    // there; each unit is 0x4141, above 0xFF.
    std::fill(longStrings.begin() + English().places[0].offset, longStrings.begin() + 19500, 0x41);
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    // Both files are refused by captions, in the plain and JSON forms alike.
    for (const Bytes& german : {shortStrings, longStrings}) {
        WriteAll(file, german);
        for (const bool json : {false, true}) {
            std::vector<std::string> args{"captions", P(file), "--edition", "en"};
            if (json) args.push_back("--json");
            const ProgramRun run = Cli(args);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(Q(file) + " is not a topmenu_plugin.rco of the English edition"), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("It is one of the German edition."), std::string::npos) << run.err;
        }
        // patch asks instead, and without --yes it leaves the file as it was.
        const ProgramRun no = Cli({"patch", P(file), "--edition", "en", "--slot", "1=x"});
        EXPECT_EQ(no.status, 1);
        EXPECT_NE(no.err.find("Patch it all the same? (--yes answers Yes)"), std::string::npos) << no.err;
        EXPECT_EQ(ReadAll(file), german);
    }
    // The long strings hold no character of ISO 8859-1: each slot's text is empty.
    const ProgramRun yes = Cli({"patch", P(file), "--edition", "en", "--slot", "1=x", "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    Bytes expected = longStrings;
    for (int n = 0; n < menutext::SlotCount; ++n)
        Put(expected, English().places[n].offset, PatchedField(n == 0 ? "x" : "", English().places[n].limit));
    EXPECT_EQ(ReadAll(file), expected);
}

}  // namespace
