// insert: a sound written over both copies of an opening file's start-up sound.
#include "backups/BackupsFolder.h"
#include "cli/Command.h"
#include "cli/ConversionProgress.h"
#include "cli/OpeningQuestion.h"
#include "cli/Output.h"
#include "fileio/File.h"
#include "soundconversion/SoundConversion.h"

namespace cli {

namespace {

// A sound file other than VAG, converted as in the window and written
// without its question about the converted sound: the command is the consent.
startsound::InsertOutcome InsertConverted(const std::filesystem::path& opening, const std::filesystem::path& sound,
                                          OpeningQuestion& question) {
    try {
        ConversionProgress progress(fileio::DisplayPath(sound.filename()));
        return soundconversion::InsertSoundFile(opening, sound, Say, question.Confirm(), backups::BackupsFolder(),
                                                progress.Calls());
    } catch (const fileio::FileError&) {
        throw;
    } catch (const soundconversion::DecoderMissing&) {
        throw;
    } catch (const std::runtime_error& error) {
        // The conversion's refusals, the core's refusals of the opening file.
        std::string text = error.what();
        if (text.empty() || text.back() != '.') text += '.';
        throw Refusal{text};
    }
}

int Insert(const Arguments& arguments) {
    const std::filesystem::path &opening = arguments.files[0], &sound = arguments.files[1];
    OpeningQuestion question(arguments.Has("--yes"));
    startsound::InsertOutcome outcome;
    try {
        outcome = startsound::IsSoundFileToConvert(sound)
                      ? InsertConverted(opening, sound, question)
                      : startsound::InsertStartupSound(opening, sound, Say, question.Confirm(), backups::BackupsFolder());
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
        case startsound::InsertOutcome::TooBig:
            Say(startsound::NothingWrittenLine);
            throw Refusal{fileio::Quoted(sound) + " is longer than the sound's room of " +
                          std::to_string(startsound::SoundLength) + " bytes."};
        case startsound::InsertOutcome::Declined: break;
    }
    Say(startsound::NothingWrittenLine);
    throw Refusal{question.Question(opening, "Write the new sound over both copies all the same?")};
}

}  // namespace

extern const Command InsertCommand{
    "insert",
    "insert OPENING SOUND [--yes]",
    "      Writes a sound over both copies of the start-up sound of an opening_plugin.rco: a VAG file as it\n"
    "      is, any other sound file (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3, AAC/M4A, ALAC) converted at the rate\n"
    "      of the sound it replaces.\n",
    "quirnel-cli insert opening_plugin.rco chime.wav",
    2,
    {"--yes"},
    {},
    {},
    Insert,
};

}  // namespace cli
