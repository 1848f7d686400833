/*
 * Named file actions for the tests, each an Action made of a setup that writes input files into a
 * folder and a run that does one operation on that folder (loading, patching, extracting,
 * inserting, restoring, saving as WAV) and records its log lines in an Outcome. Every run's log
 * goes through WithoutFolder, so the folder of the run and the times in copy names read as
 * <folder> and <time>, and runs in different folders give equal lines. Copies are kept under
 * BackupsOf(dir), and PutBackup seeds them at one fixed time. Some entries also carry a log line
 * text such as "All done!".
 */
#include "support/FileActions.h"

#include <regex>
#include <stdexcept>

#include "backups/Backups.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"
#include "wavsaving/SoundAsWav.h"

namespace testsupport {
namespace {

// An earlier copy of the bytes of the file of that name in dir, with its
// record, kept at 03:04:05 on 2 January 2026.
void PutBackup(const std::filesystem::path& dir, const char* fileName, const Bytes& bytes) {
    // The fixed time gives the copy a name that can be rebuilt with BackupName and the same time,
    // as the restore action does.
    backups::Keep(BackupsOf(dir), dir / fileName, bytes, backups::FromLocalTime({2026, 1, 2, 3, 4, 5}));
}

// An opening file whose sound decodes: a VAG image of a rising ramp at 22050 Hz.
Bytes OpeningWithSound(unsigned seed) {
    // 2000 samples of (n * 37 + seed) % 8000, a ramp that wraps below 8000; with seed 32 it starts
    // 32, 69, 106.
    std::vector<std::int16_t> samples(2000);
    for (std::size_t n = 0; n < samples.size(); ++n) samples[n] = static_cast<std::int16_t>((n * 37 + seed) % 8000);
    Bytes image = vagcodec::EncodeVag(samples, 22050, "ColdBoot.aif");
    // resize pads the encoded image with zeros up to SoundLength so it fills the sound's slot
    // exactly; an image longer than that would be cut.
    image.resize(startsound::SoundLength, 0);
    return InsertedOpening(OpeningFile(seed), image);
}

}  // namespace

// Setups, runs and checks all find the kept copies through this one folder.
std::filesystem::path BackupsOf(const std::filesystem::path& dir) { return dir / "Backups"; }

// Each run has a folder of its own, and names its copies after the time:
// both are taken out of the log lines.
std::string WithoutFolder(std::string line, const std::filesystem::path& dir) {
    const std::string folder = fileio::DisplayPath(dir);
    // Each replacement starts the search over from the start of the line.
    for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "<folder>");
    // Matches a space and then a time written as four digits, dash, two, dash, two, space, then
    // three pairs joined by dashes, as in the names of kept copies; the leading space stays in the
    // replacement.
    static const std::regex time(R"( \d{4}-\d\d-\d\d \d\d-\d\d-\d\d)");
    return std::regex_replace(line, time, " <time>");
}

// Built once as a function-local static, so the references ActionNamed hands out stay valid for
// the whole program.
const std::vector<Action>& Actions() {
    using namespace menutext;
    using namespace startsound;
    static const auto logTo = [](Outcome& outcome, const std::filesystem::path& dir) {
        // The callback holds outcome by reference and dir by copy, so the Outcome must outlive the
        // run it is passed to.
        return [&outcome, dir](const std::string& line) { outcome.lines.push_back(WithoutFolder(line, dir)); };
    };
    static const auto patch = [](const auto& dir, Outcome&) {
        const LanguageProfile& german = ProfileFor(Language::German);
        // The texts now in the file, read with AsLoaded, serve as the snapshot the patch is
        // checked against; "patch" and "patch_kept_before" share this run and differ only in their
        // setups.
        PatchMenuFile(dir / "topmenu_plugin.rco", german, EditedTexts(), LimitsOf(german),
                      AsLoaded(dir / "topmenu_plugin.rco", german), BackupsOf(dir));
    };
    static const std::vector<Action> actions = {
        {"load",
         [](const auto& dir) { WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(ProfileFor(Language::English)).bytes); },
         [](const auto& dir, Outcome& outcome) {
             LoadMenuFile(dir / "topmenu_plugin.rco", ProfileFor(Language::English),
                          [&](int slot, const std::string& text) {
                              // One line per slot, as "slot:text", e.g. "3:" followed by the third
                              // text.
                              outcome.lines.push_back(std::to_string(slot) + ":" + text);
                          });
         }},
        {"patch", [](const auto& dir) { WriteAll(dir / "topmenu_plugin.rco", Pattern(MenuFileSize, 20)); }, patch},
        // A copy of the file's bytes is kept already: it is read, and no other made.
        {"patch_kept_before",
         [](const auto& dir) {
             WriteAll(dir / "topmenu_plugin.rco", Pattern(MenuFileSize, 20));
             // The same bytes are also kept under the opening file's name.
             PutBackup(dir, "topmenu_plugin.rco", Pattern(MenuFileSize, 20));
             PutBackup(dir, "opening_plugin.rco", Pattern(MenuFileSize, 20));
         },
         patch},
        {"extract",
         [](const auto& dir) {
             WriteAll(dir / "opening_plugin.rco", Pattern(OpeningFileSize, 21));
             // A ColdBoot.vag 99 bytes longer than the sound is already there, so extraction
             // writes over an older, longer file.
             WriteAll(dir / "ColdBoot.vag", Pattern(SoundLength + 99, 22));
         },
         [](const auto& dir, Outcome& outcome) {
             // Only ExtractOutcome::ReadFailed marks the run as failed; every other outcome leaves
             // failed false.
             outcome.failed = ExtractStartupSound(dir / "opening_plugin.rco", logTo(outcome, dir), BackupsOf(dir)) ==
                              ExtractOutcome::ReadFailed;
         },
         "ColdBoot.vag has been extracted to <folder>"},
        {"extract_new",
         [](const auto& dir) { WriteAll(dir / "opening_plugin.rco", Pattern(OpeningFileSize, 21)); },
         [](const auto& dir, Outcome& outcome) {
             outcome.failed = ExtractStartupSound(dir / "opening_plugin.rco", logTo(outcome, dir), BackupsOf(dir)) ==
                              ExtractOutcome::ReadFailed;
         },
         "ColdBoot.vag has been extracted to <folder>"},
        {"insert",
         [](const auto& dir) {
             WriteAll(dir / "opening_plugin.rco", OpeningFile(23));
             // 1000 bytes shorter than the sound's slot, so the insert has to pad it.
             WriteAll(dir / "new.vag", VagSound(SoundLength - 1000, 24));
         },
         [](const auto& dir, Outcome& outcome) {
             InsertStartupSound(dir / "opening_plugin.rco", dir / "new.vag", logTo(outcome, dir), nullptr,
                                BackupsOf(dir));
         },
         "All done!"},
        // Into a file of another size, once the user has said yes.
        {"insert_confirmed",
         [](const auto& dir) {
             // A 300000-byte opening file, so the insert asks the callback, which answers yes.
             WriteAll(dir / "opening_plugin.rco", OpeningFile(25, 300000));
             WriteAll(dir / "new.vag", VagSound(SoundLength, 26));
         },
         [](const auto& dir, Outcome& outcome) {
             InsertStartupSound(dir / "opening_plugin.rco", dir / "new.vag", logTo(outcome, dir),
                                [](const OpeningCheck&) { return true; }, BackupsOf(dir));
         },
         "The Filesize differes from the original File - something went wrong...Hey its not my fault."},
        {"insert_image",
         [](const auto& dir) { WriteAll(dir / "opening_plugin.rco", OpeningFile(27)); },
         [](const auto& dir, Outcome& outcome) {
             // The image is handed over as bytes, with no VAG file to read.
             InsertSoundImage(dir / "opening_plugin.rco", VagSound(SoundLength, 28), logTo(outcome, dir), nullptr,
                              BackupsOf(dir));
         },
         "All done!"},
        // A German file loaded as English: the German places are read too.
        {"load_other_edition",
         [](const auto& dir) {
             Bytes german = FullMenuFile(ProfileFor(Language::German)).bytes;
             // Every English slot place gets the UTF-16 text "ab" written over it in the German
             // file.
             for (const SlotPlace& place : ProfileFor(Language::English).places)
                 Put(german, place.offset, Utf16Field(u"ab"));
             WriteAll(dir / "topmenu_plugin.rco", german);
         },
         [](const auto& dir, Outcome& outcome) {
             const MenuFit fit = LoadMenuFile(dir / "topmenu_plugin.rco", ProfileFor(Language::English),
                                              [&](int slot, const std::string&) {
                                                  // Only slot numbers are logged, followed by whether
                                                  // the German places fit.
                                                  outcome.lines.push_back(std::to_string(slot));
                                              }).fit;
             outcome.lines.push_back(fit.otherEditionFits ? "German fits" : "German does not fit");
         }},
        // A longer file restored from a shorter copy: written over and cut.
        {"restore",
         [](const auto& dir) {
             WriteAll(dir / "opening_plugin.rco", OpeningFile(29));
             // The kept copy is a 1000-byte opening file, so the longer file must be written over
             // and then cut to that length.
             PutBackup(dir, "opening_plugin.rco", OpeningFile(30, 1000));
         },
         [](const auto& dir, Outcome&) {
             // BackupName with the same time as PutBackup names the copy kept in the setup.
             backups::RestoreFromBackup(dir / "opening_plugin.rco",
                                        BackupsOf(dir) / backups::BackupName("opening_plugin.rco", {2026, 1, 2, 3, 4, 5}),
                                        BackupsOf(dir));
         }},
        // From a file of another size, once the user has said yes: the
        // question needs a read of the second copy's header.
        {"extract_confirmed",
         [](const auto& dir) { WriteAll(dir / "opening_plugin.rco", OpeningFile(31, 300000)); },
         [](const auto& dir, Outcome& outcome) {
             // This overload takes a confirm callback, which answers yes to the size question.
             outcome.failed = ExtractStartupSound(dir / "opening_plugin.rco", logTo(outcome, dir),
                                                  [](const OpeningCheck&) { return true; }, BackupsOf(dir)) ==
                              ExtractOutcome::ReadFailed;
         },
         "ColdBoot.vag has been extracted to <folder>"},
        // The sound saved as a WAV over an earlier one, which is kept first.
        {"save_wav",
         [](const auto& dir) {
             WriteAll(dir / "opening_plugin.rco", OpeningWithSound(32));
             // An earlier boot.wav of 9000 bytes is there, so saving has one to keep first.
             WriteAll(dir / "boot.wav", Pattern(9000, 33));
         },
         [](const auto& dir, Outcome& outcome) {
             wavsaving::SaveStartupSoundAsWav(dir / "opening_plugin.rco", dir / "boot.wav", logTo(outcome, dir),
                                              BackupsOf(dir));
         },
         "The sound has been saved as <folder>"},
        {"save_wav_new",
         [](const auto& dir) { WriteAll(dir / "opening_plugin.rco", OpeningWithSound(34)); },
         [](const auto& dir, Outcome& outcome) {
             wavsaving::SaveStartupSoundAsWav(dir / "opening_plugin.rco", dir / "boot.wav", logTo(outcome, dir),
                                              BackupsOf(dir));
         },
         "The sound has been saved as <folder>"},
    };
    return actions;
}

const Action& ActionNamed(const std::string& name) {
    // A linear search over the table; the first action with the name is returned.
    for (const Action& action : Actions())
        if (action.name == name) return action;
    // An unknown name throws, carrying the name asked for.
    throw std::invalid_argument(name);
}


}  // namespace testsupport
