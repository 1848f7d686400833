// extract: ColdBoot.vag out of an opening file, beside it; or, with --wav,
// the sound decoded to a WAV file, nothing else written.
#include <system_error>

#include "backups/BackupsFolder.h"
#include "cli/Command.h"
#include "cli/OpeningQuestion.h"
#include "cli/Output.h"
#include "fileio/File.h"
#include "wavsaving/SoundAsWav.h"

namespace cli {

namespace {

// With --wav, decodes the sound into a WAV file and returns. Otherwise it extracts ColdBoot.vag,
// and OpeningQuestion, answered in advance by --yes, decides whether an unexpected file goes
// ahead. A decline becomes a refusal carrying the question. A read failure is a refusal when the
// file is too short for the sound, and a file error otherwise.
int Extract(const Arguments& arguments) {
    const std::optional<std::filesystem::path> wav = arguments.One("--wav");
    // --wav asks nothing, so --yes alongside it is treated as a usage error.
    if (wav && arguments.Has("--yes")) throw UsageFault{"--yes is not needed with --wav: no question is asked"};
    // Absolute, so that the log's last line names the folder in full also
    // for a bare name.
    std::error_code error;
    std::filesystem::path opening = std::filesystem::absolute(arguments.files[0], error);
    // When absolute() fails, the path is kept exactly as given.
    if (error) opening = arguments.files[0];
    if (!fileio::FileExists(opening)) {
        // Whether the path is a folder only chooses the message; both cases throw an open error,
        // and the message quotes the path as typed.
        const bool folder = std::filesystem::is_directory(opening, error);
        throw fileio::FileError(fileio::ErrorKind::Open, opening,
                                folder ? "Nothing was extracted: " + fileio::Quoted(arguments.files[0]) +
                                             " is a folder, not a file."
                                       : "Nothing was extracted: there is no file " +
                                             fileio::Quoted(arguments.files[0]) + ".");
    }
    if (wav) {
        wavsaving::SaveStartupSoundAsWav(opening, *wav, Say, backups::BackupsFolder());
        return 0;
    }
    OpeningQuestion question(arguments.Has("--yes"));
    const startsound::ExtractResult result =
        startsound::ExtractStartupSound(opening, Say, question.Confirm(), backups::BackupsFolder());
    // Extracted ends with status 0. Declined becomes a refusal, and ReadFailed falls through to
    // the size check below.
    switch (result.outcome) {
        case startsound::ExtractOutcome::Extracted: return 0;
        case startsound::ExtractOutcome::Declined:
            throw Refusal{question.Question(opening, "Extract ColdBoot.vag from it all the same?")};
        case startsound::ExtractOutcome::ReadFailed: break;
    }
    // If file_size fails, error is set and tooShort stays false, so the failure is reported as a
    // read error with exit status 3. A file shorter than SecondSoundStart bytes is refused with
    // status 1 instead.
    const std::uintmax_t size = std::filesystem::file_size(opening, error);
    const bool tooShort = !error && size < startsound::SecondSoundStart;
    const std::string text = (tooShort ? "Not an opening_plugin.rco: the file is too short to hold the sound."
                                       : "ReadError (File in use?)") +
                             std::string("\n") + result.reason + "\nNothing was extracted.";
    if (tooShort) throw Refusal{text};
    throw fileio::FileError(fileio::ErrorKind::Read, opening, text);
}

}  // namespace

extern const Command ExtractCommand{
    "extract",
    "extract OPENING [--yes | --wav FILE]",
    "      Writes ColdBoot.vag, the start-up sound of an opening_plugin.rco, beside it.\n"
    "      --wav: writes the start-up sound decoded to FILE, a 16-bit mono WAV at its own rate\n"
    "      (no ColdBoot.vag). An existing FILE is kept in the backups folder first.\n",
    "quirnel-cli extract opening_plugin.rco\n"
    "quirnel-cli extract opening_plugin.rco --wav boot.wav",
    1,
    {"--yes"},
    {"--wav"},
    {},
    Extract,
};

}  // namespace cli
