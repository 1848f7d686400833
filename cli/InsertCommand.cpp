// insert: a sound written over both copies of an opening file's start-up sound.
#include "backups/BackupsFolder.h"
#include "cli/Command.h"
#include "cli/ConversionProgress.h"
#include "cli/OpeningQuestion.h"
#include "cli/Output.h"
#include "cli/SoundFit.h"
#include "fileio/File.h"
#include "soundconversion/SoundConversion.h"

namespace cli {

namespace {

// The options that choose, fade and level the part of a sound file, read
// before anything is decoded.
FitRequest ReadRequest(const Arguments& arguments) {
    // Each single-valued option becomes its text, or `nullopt` when it was not given. This lets
    // `ReadFitRequest` tell an absent option apart from one given with an empty value.
    const auto text = [&](const char* name) -> std::optional<std::string> {
        const std::optional<std::filesystem::path> value = arguments.One(name);
        return value ? std::optional<std::string>(Text(*value)) : std::nullopt;
    };
    FitOptionTexts texts;
    texts.start = text("--start");
    texts.length = text("--length");
    texts.end = text("--end");
    texts.fadeIn = text("--fade-in");
    texts.fadeOut = text("--fade-out");
    texts.level = text("--level");
    // `--level` may stand without a number, meaning "level to the sound it replaces". So
    // `levelGiven` can be true while `level` is `nullopt`, and both are read.
    texts.levelGiven = arguments.Has("--level");
    texts.fit = arguments.Has("--fit");
    // A bad TIME or LUFS becomes a `UsageFault` here. It is reported like any other bad option,
    // before any file is opened or decoded.
    try {
        return ReadFitRequest(texts);
    } catch (const FitUsageError& error) {
        throw UsageFault{error.what()};
    }
}

// A sound file other than VAG, converted as in the window, its part chosen,
// faded and levelled as asked, and written without the window's question
// about the converted sound: the command is the consent. With json, what
// was written as a JSON object.
startsound::InsertOutcome InsertConverted(const std::filesystem::path& opening, const std::filesystem::path& sound,
                                          const FitRequest& request, bool json, OpeningQuestion& question) {
    try {
        // The progress is labelled with the sound's file name only. Its callbacks go into the
        // conversion.
        ConversionProgress progress(fileio::DisplayPath(sound.filename()));
        // `Confirm()` captures `question` by pointer, so `question` must outlive this call. It
        // does, since it lives in `Insert`'s frame.
        const FittedInsert inserted = InsertFittedSound(opening, sound, request, Say, question.Confirm(),
                                                        backups::BackupsFolder(), progress.Calls());
        if (json && inserted.outcome == startsound::InsertOutcome::Inserted)
            Out(FitJson(inserted.part, inserted.fitted));
        return inserted.outcome;
    } catch (const fileio::FileError&) {
        throw;
    } catch (const soundconversion::DecoderMissing&) {
        throw;
    } catch (const std::runtime_error& error) {
        // The conversion's refusals, the part's, the core's refusals of the
        // opening file.
        std::string text = error.what();
        // A message gets a closing full stop when it lacks one: "bad part" becomes "bad part."; an
        // empty message becomes ".".
        if (text.empty() || text.back() != '.') text += '.';
        throw Refusal{text};
    }
}

int Insert(const Arguments& arguments) {
    // `files[0]` is the opening file and `files[1]` the sound; the command's file count of 2
    // guarantees both exist.
    const std::filesystem::path &opening = arguments.files[0], &sound = arguments.files[1];
    // The options are checked before `--json` redirects the log or anything is read. A usage fault
    // therefore leaves no log lines behind.
    const FitRequest request = ReadRequest(arguments);
    const bool json = arguments.Has("--json");
    // The standard output for the JSON alone.
    if (json) SayOnStandardError();
    OpeningQuestion question(arguments.Has("--yes"));
    startsound::InsertOutcome outcome;
    try {
        // Any file that is not a sound to convert is treated as a VAG and written byte for byte.
        // The fitting options and `--json` have no meaning for it, so they are refused as usage.
        if (startsound::IsSoundFileToConvert(sound)) {
            outcome = InsertConverted(opening, sound, request, json, question);
        } else {
            if (request.Any() || json)
                throw UsageFault{"a VAG file is inserted as it is: --start, --length, --end, --fade-in, --fade-out, "
                                 "--level, --fit and --json are for a sound file to convert"};
            outcome = startsound::InsertStartupSound(opening, sound, Say, question.Confirm(), backups::BackupsFolder());
        }
    } catch (const UsageFault&) {
        throw;
    } catch (const startsound::PartlyInsertedError&) {
        throw;
    } catch (const fileio::FileError&) {
        throw;  // its message says what was written
    } catch (...) {
        // A refusal: the log ends as the window's does.
        Say(startsound::NothingWrittenLine);
        throw;
    }
    switch (outcome) {
        case startsound::InsertOutcome::Inserted: return 0;
        // `TooBig` means the sound exceeds the fixed room of `SoundLength` bytes. Nothing was
        // written, so the refusal follows the same closing line.
        case startsound::InsertOutcome::TooBig:
            Say(startsound::NothingWrittenLine);
            throw Refusal{fileio::Quoted(sound) + " is longer than the sound's room of " +
                          std::to_string(startsound::SoundLength) + " bytes."};
        // `Declined` drops out of the switch to the refusal below. That refusal quotes the check
        // the `Confirm` callable recorded and tells the user how `--yes` would answer.
        case startsound::InsertOutcome::Declined: break;
    }
    Say(startsound::NothingWrittenLine);
    throw Refusal{question.Question(opening, "Write the new sound over both copies all the same?")};
}

}  // namespace

// `--level` is listed on its own, apart from `--start`, `--length`, `--end`, `--fade-in` and
// `--fade-out`. It is the one option `ReadRequest` reads both as present and as a value, since its
// number may be left out.
extern const Command InsertCommand{
    "insert",
    "insert OPENING SOUND [--start TIME|first] [--length TIME | --end TIME] [--fade-in TIME]\n"
    "         [--fade-out TIME] [--level [LUFS]] [--fit] [--json] [--yes]",
    "      Writes a sound over both copies of the start-up sound of an opening_plugin.rco: a VAG file as it\n"
    "      is, any other sound file (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3, AAC/M4A, ALAC) converted at the rate\n"
    "      of the sound it replaces. The sound's room holds 100880 bytes: 4.0 s at 44100 Hz, 8.0 s at\n"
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
    "      TIME is seconds (12.5) or m:ss.mmm (1:02.500). Fades and levelling apply to a sound that fits too.\n",
    "quirnel-cli insert opening_plugin.rco chime.wav\n"
    "quirnel-cli insert opening_plugin.rco song.mp3 --fit\n"
    "quirnel-cli insert opening_plugin.rco song.mp3 --start 1:12.500 --length 6 --fade-in 0.2 --level\n"
    "quirnel-cli insert opening_plugin.rco song.mp3 --start first --end 20.5 --level -16 --json",
    2,
    {"--yes", "--fit", "--json"},
    {"--start", "--length", "--end", "--fade-in", "--fade-out"},
    {},
    Insert,
    {"--level"},
};

}  // namespace cli
