#include "cli/Commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <string>

#include "backupinfo/BackupInfo.h"
#include "backups/Backups.h"
#include "backups/RestoreList.h"
#include "cli/BackupsFolder.h"
#include "cli/CaptionText.h"
#include "cli/ConversionProgress.h"
#include "cli/InfoCommand.h"
#include "cli/SoundFit.h"
#include "fileio/File.h"
#include "menutext/EditionWording.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "soundconversion/SoundConversion.h"
#include "startsound/StartupSound.h"
#include "wavsaving/SoundAsWav.h"

#ifndef QUIRNEL_VERSION
#define QUIRNEL_VERSION "unknown"
#endif

namespace cli {

namespace {

constexpr const char* UsageLine =
    "Usage: quirnel-cli COMMAND ARGUMENTS... (quirnel-cli --help lists the commands)";

constexpr const char* HelpText =
    "Usage: quirnel-cli COMMAND ARGUMENTS...\n"
    "Edits the menu captions and the start-up sound of a handheld console's resource files, as the window does.\n"
    "\n"
    "Commands:\n"
    "  captions FILE --edition en|de [--json]\n"
    "      The twenty captions of slots 1 to 20 of a topmenu_plugin.rco, one a line. In the plain form a\n"
    "      control character is written as \\n, \\r, \\t or \\xNN and a backslash as \\\\; --json prints a\n"
    "      JSON array of twenty strings.\n"
    "  patch FILE --edition en|de [--from TEXTFILE] [--slot N=TEXT]... [--yes]\n"
    "      Writes the captions: --from takes twenty lines in the plain form (what captions prints), each\n"
    "      --slot then sets one slot (1 to 20); the other slots keep the file's text.\n"
    "  extract OPENING [--yes]\n"
    "      Writes ColdBoot.vag, the start-up sound of an opening_plugin.rco, beside it.\n"
    "  extract OPENING --wav FILE\n"
    "      Writes the start-up sound decoded to FILE, a 16-bit mono WAV at its own rate (no ColdBoot.vag).\n"
    "      An existing FILE is kept in the backups folder first.\n"
    "  insert OPENING SOUND [--start TIME|first] [--length TIME | --end TIME] [--fade-in TIME]\n"
    "         [--fade-out TIME] [--level [LUFS]] [--fit] [--json] [--yes]\n"
    "      Writes a sound over both copies of the start-up sound of an opening_plugin.rco: a VAG file as it\n"
    "      is, any other sound file (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3, AAC/M4A, ALAC) converted at the\n"
    "      rate of the sound it replaces. The sound's room holds 100880 bytes: 4.0 s at 44100 Hz, 8.0 s at\n"
    "      22050 Hz. Of a longer sound file (up to 10 minutes) a part is written, chosen by these options:\n"
    "        --start    where the part starts (0 by default); first: where the sound first rises above\n"
    "                   -50 dBFS\n"
    "        --length, --end\n"
    "                   how long the part is, or where it ends (by default, at the sound's end)\n"
    "        --fit      the longest part that fits, from --start\n"
    "        --fade-in, --fade-out\n"
    "                   raised-cosine fades; the fade-out is 0.5 s unless given when the part ends before\n"
    "                   the sound does\n"
    "        --level    levels the part's integrated loudness (EBU R 128) to LUFS (--level -16), or\n"
    "                   without a number to that of the sound it replaces; the gain is held so that the\n"
    "                   true peak stays at or below -1 dBTP\n"
    "        --json     prints what was written as a JSON object: start, length, fades, loudness and true\n"
    "                   peak before and after, gain (the log lines go to the standard error)\n"
    "      TIME is seconds (12.5) or m:ss.mmm (1:02.500). Fades and levelling apply to a sound that fits too.\n"
    "  backups FILE\n"
    "      The copies of FILE kept before each change, one a line, as the window lists them: FILE's own\n"
    "      first, then those of its name from other folders or of unknown origin, the most recently kept\n"
    "      first in each; when kept, size, the folder it came from, what it holds, and the copy's name;\n"
    "      tab-separated.\n"
    "  restore FILE [--copy NAME] [--yes]\n"
    "      Writes a copy back over FILE: the bytes FILE held just before its last change, or the copy\n"
    "      NAME (as backups lists it). What FILE holds is kept as a copy first.\n"
    "  info FILE [--json]\n"
    "      The sound of an opening_plugin.rco (its first copy), a VAG file or any sound file: its sample\n"
    "      rate, length, integrated loudness (LUFS) and true peak (dBTP). A sound file's is measured mixed\n"
    "      down to mono at 48000 Hz, up to 10 minutes of it. --json prints a JSON object.\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "\n"
    "Where the window would ask a question whose answer is No unless chosen otherwise (a file that is not\n"
    "as expected, another edition, a copy from another folder), the command refuses; --yes answers Yes.\n"
    "\n"
    "Examples:\n"
    "  quirnel-cli insert opening_plugin.rco song.mp3 --fit\n"
    "  quirnel-cli insert opening_plugin.rco song.mp3 --start 1:12.500 --length 6 --fade-in 0.2 --level\n"
    "  quirnel-cli insert opening_plugin.rco song.mp3 --start first --end 20.5 --level -16 --json\n"
    "  quirnel-cli extract opening_plugin.rco --wav boot.wav\n"
    "\n"
    "Exit status: 0 done; 1 refused, nothing written; 2 a usage error; 3 a failed file operation.\n";

void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }
void Err(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

std::string Text(const std::filesystem::path& arg) {
    const std::u8string text = arg.u8string();
    return std::string(text.begin(), text.end());
}

std::string Shown(const std::filesystem::path& path) { return fileio::DisplayPath(path); }

struct UsageFault {
    std::string what;
};

// The arguments after the command: its files in order, its options.
struct Arguments {
    std::vector<std::filesystem::path> files;
    std::map<std::string, std::vector<std::filesystem::path>> options;  // "--slot" -> its values
    bool Has(const std::string& name) const { return options.count(name) > 0; }
    std::optional<std::filesystem::path> One(const std::string& name) const {
        const auto found = options.find(name);
        if (found == options.end()) return std::nullopt;
        if (found->second.size() > 1) throw UsageFault{name + " is given more than once"};
        return found->second.front();
    }
};

// flags take no value, valued options one; repeated: may come more than once;
// optional: a value when the next argument is a number ("--level -16").
Arguments Parse(const std::vector<std::filesystem::path>& args, std::size_t fileCount,
                const std::vector<std::string>& flags, const std::vector<std::string>& valued,
                const std::vector<std::string>& repeated = {}, const std::vector<std::string>& optional = {}) {
    Arguments parsed;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string arg = Text(args[i]);
        const auto is = [&](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), arg) != names.end();
        };
        if (is(flags) || is(optional)) {
            if (parsed.Has(arg)) throw UsageFault{arg + " is given more than once"};
            parsed.options[arg];
            const auto isNumber = [](const std::string& next) {
                double value = 0;
                const auto [end, error] = std::from_chars(next.data(), next.data() + next.size(), value);
                return !next.empty() && error == std::errc() && end == next.data() + next.size();
            };
            if (is(optional) && i + 1 < args.size() && isNumber(Text(args[i + 1]))) parsed.options[arg].push_back(args[++i]);
        } else if (is(valued) || is(repeated)) {
            if (i + 1 >= args.size()) throw UsageFault{arg + " needs a value"};
            if (parsed.Has(arg) && !is(repeated)) throw UsageFault{arg + " is given more than once"};
            parsed.options[arg].push_back(args[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageFault{"unknown option " + arg};
        } else {
            parsed.files.push_back(args[i]);
        }
    }
    if (parsed.files.size() < fileCount) throw UsageFault{"a file is missing"};
    if (parsed.files.size() > fileCount) throw UsageFault{"one file too many: " + Text(parsed.files[fileCount])};
    return parsed;
}

const menutext::LanguageProfile& EditionOption(const Arguments& arguments) {
    const std::optional<std::filesystem::path> edition = arguments.One("--edition");
    if (!edition) throw UsageFault{"--edition en|de is missing"};
    if (Text(*edition) == "en") return menutext::ProfileFor(menutext::Language::English);
    if (Text(*edition) == "de") return menutext::ProfileFor(menutext::Language::German);
    throw UsageFault{"--edition takes en or de, not " + Text(*edition)};
}

// A question whose answer is No unless chosen otherwise: the command's
// refusal, in the question's words.
int Refuse(const std::string& question) {
    Err(question + " (--yes answers Yes)\n");
    return Refused;
}

std::string OtherEditionLine(const menutext::LanguageProfile& other, bool otherEditionFits) {
    return otherEditionFits ? "It is one of the " + menutext::EditionName(other) + " edition."
                            : "It is not one of the " + menutext::EditionName(other) + " edition either.";
}

struct LoadedCaptions {
    menutext::MenuLoad load;
    std::array<std::string, menutext::SlotCount> texts;  // as the window shows them: no trailing spaces
};

LoadedCaptions LoadCaptions(const std::filesystem::path& file, const menutext::LanguageProfile& profile) {
    LoadedCaptions loaded;
    loaded.load = menutext::LoadMenuFile(file, profile, [&](int slot, const std::string& text) {
        std::string shown = text;
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        loaded.texts[static_cast<std::size_t>(slot - 1)] = shown;
    });
    return loaded;
}

// A failed file operation: its text, and whether anything was written when
// the text does not say.
int FileFailure(const std::exception& error, bool wrote) {
    std::string text = error.what();
    if (!wrote && text.find("Nothing was written") == std::string::npos &&
        text.find("Nothing was extracted") == std::string::npos)
        text += "\nNothing was written.";
    Err(text + "\n");
    return FileFailed;
}

std::filesystem::path Folder() {
    const std::filesystem::path folder = BackupsFolder();
    if (folder.empty()) throw fileio::FileError(fileio::ErrorKind::Open, {}, "The system names no folder for the backups");
    return folder;
}

int Captions(const std::vector<std::filesystem::path>& args) {
    const Arguments arguments = Parse(args, 1, {"--json"}, {"--edition"});
    const menutext::LanguageProfile& profile = EditionOption(arguments);
    const std::filesystem::path& file = arguments.files[0];
    LoadedCaptions loaded;
    try {
        loaded = LoadCaptions(file, profile);
    } catch (const fileio::FileError& error) {
        Err(std::string(error.what()) + "\n");
        return FileFailed;
    }
    const menutext::MenuFit& fit = loaded.load.fit;
    if (!fit.Fits())
        Err(menutext::NotOfTheEdition(Shown(file), profile, fit.slotsNotFitting) + "\n" +
            OtherEditionLine(menutext::OtherProfile(profile), fit.otherEditionFits) + "\n");
    if (arguments.Has("--json")) {
        Out(JsonCaptions(loaded.texts));
    } else {
        std::string text;
        for (const std::string& caption : loaded.texts) text += PlainCaption(caption) + "\n";
        Out(text);
    }
    return Done;
}

// The largest --from file: twenty lines of the longest captions, each
// character written as \xNN, with room to spare.
constexpr std::uintmax_t LargestTextFile = 64 * 1024;

// The twenty lines of a --from file; a refusal's text in error.
std::optional<std::array<std::string, menutext::SlotCount>> ReadTextFile(const std::filesystem::path& path,
                                                                          std::string& error) {
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    std::string bytes(LargestTextFile + 1, '\0');
    bytes.resize(file.ReadUpTo(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
    file.Close();
    if (bytes.size() > LargestTextFile) {
        error = Shown(path) + " is no file of captions: it has more than " + std::to_string(LargestTextFile) + " bytes.";
        return std::nullopt;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);  // a BOM some editors add
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() != menutext::SlotCount) {
        error = Shown(path) + " has " + std::to_string(lines.size()) + " lines, not twenty: one for each slot.";
        return std::nullopt;
    }
    std::array<std::string, menutext::SlotCount> texts;
    std::copy(lines.begin(), lines.end(), texts.begin());
    return texts;
}

int Patch(const std::vector<std::filesystem::path>& args) {
    const Arguments arguments = Parse(args, 1, {"--yes"}, {"--edition", "--from"}, {"--slot"});
    const menutext::LanguageProfile& profile = EditionOption(arguments);
    const std::filesystem::path& file = arguments.files[0];

    // What replaces which slot, all checked before the file is read.
    std::map<int, std::string> given;  // slot -> UTF-8 text, in the plain form
    if (const std::optional<std::filesystem::path> from = arguments.One("--from")) {
        std::string error;
        std::optional<std::array<std::string, menutext::SlotCount>> lines;
        try {
            lines = ReadTextFile(*from, error);
        } catch (const fileio::FileError& failure) {
            return FileFailure(failure, false);
        }
        if (!lines) {
            Err("Nothing was written: " + error + "\n");
            return Refused;
        }
        for (int n = 0; n < menutext::SlotCount; ++n) given[n + 1] = (*lines)[static_cast<std::size_t>(n)];
    }
    if (arguments.Has("--slot"))
        for (const std::filesystem::path& value : arguments.options.at("--slot")) {
            const std::string text = Text(value);
            const std::size_t equals = text.find('=');
            int slot = 0;
            const std::string number = text.substr(0, equals);
            const bool digits = !number.empty() && number.size() <= 2 &&
                                std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (digits) slot = std::stoi(number);
            if (equals == std::string::npos || slot < 1 || slot > menutext::SlotCount)
                throw UsageFault{"--slot takes N=TEXT with N from 1 to 20, not " + text};
            given[slot] = text.substr(equals + 1);
        }
    std::map<int, std::string> captions;  // slot -> the file's characters
    for (const auto& [slot, text] : given) {
        const CaptionInput input = ReadCaption(text, true);
        if (!input.error.empty()) {
            Err("Nothing was written: the text of slot " + std::to_string(slot) + " " + input.error + ".\n");
            return Refused;
        }
        const std::string notes = CaptionNotes(input);
        if (!notes.empty()) Err("Slot " + std::to_string(slot) + ": " + notes + "\n");
        captions[slot] = input.latin1;
    }

    LoadedCaptions loaded;
    try {
        loaded = LoadCaptions(file, profile);
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    }
    const menutext::MenuFit& fit = loaded.load.fit;
    if (!fit.Fits() && !arguments.Has("--yes"))
        return Refuse(menutext::NotOfTheEdition(Shown(file), profile, fit.slotsNotFitting) + " " +
                      OtherEditionLine(menutext::OtherProfile(profile), fit.otherEditionFits) +
                      " A patch writes all twenty texts at the " + menutext::EditionName(profile) +
                      " edition's places, over what is there.\nPatch it all the same?");
    std::array<std::string, menutext::SlotCount> texts = loaded.texts;
    for (const auto& [slot, caption] : captions) texts[static_cast<std::size_t>(slot - 1)] = caption;
    std::array<int, menutext::SlotCount> limits;
    for (int n = 0; n < menutext::SlotCount; ++n) limits[n] = profile.places[static_cast<std::size_t>(n)].limit;
    try {
        menutext::PatchMenuFile(file, profile, texts, limits, loaded.load.strings, Folder());
    } catch (const menutext::TextTooLongError& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const menutext::FileChangedError& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const backups::NotToChangeError& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const menutext::PartlyPatchedError& error) {
        Err(std::string(error.what()) + "\nPart of the patch may be in the file now.\n");
        return FileFailed;
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    }
    Out(Shown(file) + " patched!\n");
    return Done;
}

std::string OpeningQuestion(const std::filesystem::path& opening, const startsound::OpeningCheck& check,
                            const std::string& goOn) {
    return Shown(opening) + " is not an opening_plugin.rco as expected: " + startsound::Describe(check) + ".\n" + goOn;
}

// Answers the window's question about an unexpected opening file: Yes with
// --yes, else No, remembering what was found for the refusal.
startsound::Confirm ConfirmOpening(bool yes, std::optional<startsound::OpeningCheck>& asked) {
    return [yes, &asked](const startsound::OpeningCheck& check) {
        asked = check;
        return yes;
    };
}

void LogLine(const std::string& line) {
    Out(line + "\n");
    std::fflush(stdout);
}

// extract --wav: the sound decoded to a WAV file, nothing else written.
int ExtractWav(const std::filesystem::path& opening, const std::filesystem::path& wav) {
    try {
        wavsaving::SaveStartupSoundAsWav(opening, wav, LogLine, Folder());
    } catch (const startsound::RefusedError& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const backups::NotToChangeError& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    }
    return Done;
}

int Extract(const std::vector<std::filesystem::path>& args) {
    const Arguments arguments = Parse(args, 1, {"--yes"}, {"--wav"});
    const std::filesystem::path& opening = arguments.files[0];
    if (!fileio::FileExists(opening)) {
        Err("Nothing was extracted: there is no file " + Shown(opening) + "\n");
        return FileFailed;
    }
    if (const std::optional<std::filesystem::path> wav = arguments.One("--wav")) {
        if (arguments.Has("--yes")) throw UsageFault{"--yes is not needed with --wav: no question is asked"};
        return ExtractWav(opening, *wav);
    }
    std::optional<startsound::OpeningCheck> asked;
    startsound::ExtractResult result;
    try {
        result = startsound::ExtractStartupSound(opening, LogLine, ConfirmOpening(arguments.Has("--yes"), asked), Folder());
    } catch (const startsound::RefusedError& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const backups::NotToChangeError& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    }
    switch (result.outcome) {
        case startsound::ExtractOutcome::Extracted: return Done;
        case startsound::ExtractOutcome::Declined:
            return Refuse(OpeningQuestion(opening, *asked, "Extract ColdBoot.vag from it all the same?"));
        case startsound::ExtractOutcome::ReadFailed: break;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(opening, error);
    const bool tooShort = !error && size < startsound::SecondSoundStart;
    Err((tooShort ? "Not an opening_plugin.rco: the file is too short to hold the sound."
                  : "ReadError (File in use?)") +
        std::string("\n") + result.reason + "\nNothing was extracted.\n");
    return tooShort ? Refused : FileFailed;
}

// A sound file other than VAG, converted as in the window and written
// without its question about the converted sound: the command is the consent.
// With --json the log goes to the standard error, what was written to the
// standard output.
int InsertConverted(const std::filesystem::path& opening, const std::filesystem::path& sound, bool yes,
                    const FitRequest& request, bool json) {
    std::optional<startsound::OpeningCheck> asked;
    startsound::InsertOutcome outcome;
    const startsound::Log log = json ? startsound::Log([](const std::string& line) { Err(line + "\n"); })
                                     : startsound::Log(LogLine);
    try {
        ConversionProgress progress(Shown(sound.filename()));
        const FittedInsert inserted =
            InsertFittedSound(opening, sound, request, log, ConfirmOpening(yes, asked), Folder(), progress.Calls());
        outcome = inserted.outcome;
        if (json && outcome == startsound::InsertOutcome::Inserted) Out(FitJson(inserted.part, inserted.fitted));
    } catch (const startsound::PartlyInsertedError& error) {
        Err(std::string(error.what()) + "\n");
        return FileFailed;
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    } catch (const soundconversion::DecoderMissing& error) {
        log(startsound::NothingWrittenLine);
        Err(std::string(error.what()) + ".\n");
        return FileFailed;
    } catch (const std::runtime_error& error) {
        // A conversion's refusals, the part's, the core's refusals of the
        // opening file.
        log(startsound::NothingWrittenLine);
        std::string text = error.what();
        if (text.empty() || text.back() != '.') text += '.';
        Err(text + "\n");
        return Refused;
    }
    // A converted sound always fits: the only other outcome is the question's No.
    if (outcome == startsound::InsertOutcome::Inserted) return Done;
    log(startsound::NothingWrittenLine);
    return Refuse(OpeningQuestion(opening, *asked, "Write the new sound over both copies all the same?"));
}

int Insert(const std::vector<std::filesystem::path>& args) {
    const Arguments arguments = Parse(args, 2, {"--yes", "--fit", "--json"},
                                      {"--start", "--length", "--end", "--fade-in", "--fade-out"}, {}, {"--level"});
    const std::filesystem::path &opening = arguments.files[0], &sound = arguments.files[1];
    FitOptionTexts texts;
    const auto text = [&](const char* name) -> std::optional<std::string> {
        const std::optional<std::filesystem::path> value = arguments.One(name);
        return value ? std::optional<std::string>(Text(*value)) : std::nullopt;
    };
    texts.start = text("--start");
    texts.length = text("--length");
    texts.end = text("--end");
    texts.fadeIn = text("--fade-in");
    texts.fadeOut = text("--fade-out");
    texts.levelGiven = arguments.Has("--level");
    if (texts.levelGiven && !arguments.options.at("--level").empty()) texts.level = text("--level");
    texts.fit = arguments.Has("--fit");
    FitRequest request;
    try {
        request = ReadFitRequest(texts);
    } catch (const FitUsageError& error) {
        throw UsageFault{error.what()};
    }
    try {
        if (startsound::IsSoundFileToConvert(sound))
            return InsertConverted(opening, sound, arguments.Has("--yes"), request, arguments.Has("--json"));
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    }
    if (request.Any() || arguments.Has("--json"))
        throw UsageFault{"a VAG file is inserted as it is: --start, --length, --end, --fade-in, --fade-out, --level, "
                         "--fit and --json are for a sound file to convert"};
    std::optional<startsound::OpeningCheck> asked;
    startsound::InsertOutcome outcome;
    try {
        outcome = startsound::InsertStartupSound(opening, sound, LogLine, ConfirmOpening(arguments.Has("--yes"), asked),
                                                 Folder());
    } catch (const startsound::RefusedError& error) {
        LogLine(startsound::NothingWrittenLine);
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const backups::NotToChangeError& error) {
        LogLine(startsound::NothingWrittenLine);
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const startsound::PartlyInsertedError& error) {
        Err(std::string(error.what()) + "\n");
        return FileFailed;
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    }
    switch (outcome) {
        case startsound::InsertOutcome::Inserted: return Done;
        case startsound::InsertOutcome::TooBig:
            LogLine(startsound::NothingWrittenLine);
            Err("Nothing was written: " + Shown(sound) + " is longer than the sound's room of " +
                std::to_string(startsound::SoundLength) + " bytes.\n");
            return Refused;
        case startsound::InsertOutcome::Declined: break;
    }
    LogLine(startsound::NothingWrittenLine);
    return Refuse(OpeningQuestion(opening, *asked, "Write the new sound over both copies all the same?"));
}

int Backups(const std::vector<std::filesystem::path>& args) {
    const Arguments arguments = Parse(args, 1, {}, {});
    const std::filesystem::path& file = arguments.files[0];
    backups::RestoreList list;
    std::filesystem::path folder;
    try {
        folder = Folder();
        list = backups::ListRestoreCandidates(file, folder);  // in the window's order
    } catch (const std::exception& error) {
        Err(std::string(error.what()) + "\n");
        return FileFailed;
    }
    if (list.copies.empty()) Err("There is no backup of " + Shown(file.filename()) + " in " + Shown(folder) + ".\n");
    std::string text;
    for (const backups::RestoreCandidate& copy : list.copies) {
        const backups::BackupEntry& entry = copy.entry;
        std::string holds;
        try {
            holds = backupinfo::DescribeBackup(entry.path, file.filename());
        } catch (const fileio::FileError& error) {
            holds = "cannot be read: " + error.reason();
        }
        text += entry.LastKeptText() + "\t" + std::to_string(entry.size) + " bytes\t" +
                (entry.record ? Shown(fileio::FolderOf(entry.record->origin)) : std::string("origin unknown")) + "\t" +
                holds + "\t" + Shown(entry.path.filename()) + "\n";
    }
    Out(text);
    return Done;
}

int Restore(const std::vector<std::filesystem::path>& args) {
    const Arguments arguments = Parse(args, 1, {"--yes"}, {"--copy"});
    const std::filesystem::path& file = arguments.files[0];
    std::filesystem::path folder;
    backups::RestoreList list;
    try {
        folder = Folder();
        list = backups::ListRestoreCandidates(file, folder);
    } catch (const std::exception& error) {
        return FileFailure(error, false);
    }
    // The named copy, or the one the window would preselect.
    const std::optional<std::filesystem::path> name = arguments.One("--copy");
    auto chosen = list.preselected ? list.copies.begin() + static_cast<std::ptrdiff_t>(*list.preselected)
                                   : list.copies.end();
    if (name)
        chosen = std::find_if(list.copies.begin(), list.copies.end(), [&](const backups::RestoreCandidate& copy) {
            return copy.entry.path.filename() == *name;
        });
    if (chosen == list.copies.end()) {
        Err(name ? "Nothing was written: there is no backup " + Shown(*name) + " of " + Shown(file.filename()) +
                       " in " + Shown(folder) + ".\n"
                 : "Nothing was written: there is no backup of " + Shown(file) + " itself in " + Shown(folder) +
                       " (quirnel-cli backups lists the others; --copy names one).\n");
        return Refused;
    }
    const backups::BackupEntry& copy = chosen->entry;
    const std::string time = copy.LastKeptText(), target = Shown(file);
    if (chosen->source != backups::CopySource::ChosenFile && !arguments.Has("--yes")) {
        const std::string warning =
            copy.record ? "This copy came from " + Shown(copy.record->origin) + ", not from " + target + ".\n"
                        : "Where this copy came from is not recorded: it may not be a copy of " + target + ".\n";
        return Refuse(warning + "Restore " + target + " to its copy of " + time +
                      "? Its current bytes are kept as a backup first.");
    }
    backups::Restored restored;
    try {
        restored = backups::RestoreFromBackup(file, copy.path, folder);
    } catch (const backups::RestoreRefused& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const backups::NotToChangeError& error) {
        Err(std::string(error.what()) + "\n");
        return Refused;
    } catch (const backups::PartlyRestoredError& error) {
        Err(std::string(error.what()) + "\n");
        return FileFailed;
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    }
    if (!restored.changed) {
        Out(target + " held the bytes of its copy of " + time + " already: nothing was written.\n");
        return Done;
    }
    Out(target + " is restored to its copy of " + time + ".\n");
    if (restored.keptAs) Out("The bytes it held are kept as " + Shown(*restored.keptAs) + ".\n");
    return Done;
}

}  // namespace

int Run(const std::vector<std::filesystem::path>& args) {
    try {
        if (args.empty()) throw UsageFault{"a command is missing"};
        const std::string command = Text(args[0]);
        if (command == "--help" && args.size() == 1) {
            Out(HelpText);
            return Done;
        }
        if (command == "--version" && args.size() == 1) {
            Out(std::string("quirnel-cli ") + QUIRNEL_VERSION + "\n");
            return Done;
        }
        if (command == "captions") return Captions(args);
        if (command == "patch") return Patch(args);
        if (command == "extract") return Extract(args);
        if (command == "insert") return Insert(args);
        if (command == "backups") return Backups(args);
        if (command == "restore") return Restore(args);
        if (command == "info") return Info(args);
        throw UsageFault{"unknown command " + command};
    } catch (const UsageFault& fault) {
        Err("quirnel-cli: " + fault.what + "\n" + UsageLine + "\n");
        return UsageError;
    } catch (const fileio::FileError& error) {
        return FileFailure(error, false);
    } catch (const std::exception& error) {
        Err(std::string(error.what()) + "\n");
        return FileFailed;
    }
}

}  // namespace cli
