// restore: a kept copy written back over its file.
#include <algorithm>

#include "backups/BackupsFolder.h"
#include "cli/Command.h"
#include "cli/CopyWords.h"
#include "cli/Output.h"
#include "fileio/File.h"

namespace cli {

namespace {

using fileio::Quoted;

// The copy without --copy: the window's preselection. Where a copy of the
// file's name whose record cannot be read was kept later than that copy (it
// may be the file's own latest), none is taken: a refusal says which and why.
const backups::RestoreCandidate& Preselected(const backups::RestoreList& list, const std::filesystem::path& file,
                                             const std::filesystem::path& folder) {
    // `unreadable` ends as the copy with an unreadable record that was kept latest, or `nullptr`
    // when every record reads.
    const backups::RestoreCandidate* unreadable = nullptr;
    for (const backups::RestoreCandidate& copy : list.copies)
        if (!copy.entry.recordProblem.empty() && (!unreadable || copy.entry.LastKept() > unreadable->entry.LastKept()))
            unreadable = &copy;
    const backups::RestoreCandidate* chosen =
        list.preselected ? &list.copies[*list.preselected] : nullptr;
    // Ties refuse as well: an unreadable copy kept at the same time as the preselected one could
    // be the latest. With no preselection, any unreadable copy refuses.
    if (unreadable && (!chosen || unreadable->entry.LastKept() >= chosen->entry.LastKept()))
        throw Refusal{"Nothing was written: the copy " + Quoted(unreadable->entry.path.filename()) + " of " +
                      CopyTimes(unreadable->entry) + " may be the latest of " + Quoted(file) +
                      ", but it cannot be checked: " + unreadable->entry.recordProblem +
                      ".\nquirnel-cli backups lists the copies; --copy NAME --yes restores one unchecked."};
    // No preselection and no unreadable copy means no copy of this file is known.
    if (!chosen)
        throw Refusal{"Nothing was written: there is no backup of " + Quoted(file) + " itself in " + Quoted(folder) +
                      " (quirnel-cli backups lists the others; --copy names one)."};
    return *chosen;
}

int Restore(const Arguments& arguments) {
    const std::filesystem::path& file = arguments.files[0];
    const std::filesystem::path folder = backups::BackupsFolder();
    // An empty folder path is reported as an open error, before any listing is attempted.
    if (folder.empty()) throw fileio::FileError(fileio::ErrorKind::Open, {}, "The system names no folder for the backups");
    const backups::RestoreList list = backups::ListRestoreCandidates(file, folder);
    const std::optional<std::filesystem::path> name = arguments.One("--copy");
    const backups::RestoreCandidate* chosen = nullptr;
    if (name) {
        // `--copy` matches the file name exactly, not a path, as `backups` lists the copies.
        const auto found = std::find_if(list.copies.begin(), list.copies.end(), [&](const backups::RestoreCandidate& copy) {
            return copy.entry.path.filename() == *name;
        });
        if (found == list.copies.end())
            throw Refusal{"Nothing was written: there is no backup " + Quoted(*name) + " of " +
                          Quoted(file.filename()) + " in " + Quoted(folder) + "."};
        chosen = &*found;
    } else {
        chosen = &Preselected(list, file, folder);
    }
    const backups::BackupEntry& copy = chosen->entry;
    const std::string times = CopyTimes(copy), target = Quoted(file);
    const bool unchecked = !copy.recordProblem.empty();
    // Only a copy whose source is `ChosenFile` is restored without `--yes`. Any other needs
    // consent, whether picked by `--copy` or preselected.
    if (chosen->source != backups::CopySource::ChosenFile && !arguments.Has("--yes")) {
        // One of three reasons is chosen: a record naming another origin, a record that cannot be
        // read, or no record at all.
        const std::string warning =
            copy.record ? "This copy came from " + Quoted(copy.record->origin) + ", not from " + target + ".\n"
            : unchecked ? "This copy cannot be checked, nor where it came from: " + copy.recordProblem + ".\n"
                        : "Where this copy came from is not recorded: it may not be a copy of " + target + ".\n";
        throw Refusal{warning + "Restore " + target + " to its " + (unchecked ? "unchecked " : "") + "copy " +
                      Quoted(copy.path.filename()) + " of " + times +
                      "? Its current bytes are kept as a backup first. (--yes answers Yes)"};
    }
    // `allowUnchecked` is set only when the copy's record could not be read. Reaching here with it
    // set required `--yes`, unless the copy's source is `ChosenFile`.
    const backups::Restored restored =
        backups::RestoreFromBackup(file, copy.path, folder, {.allowUnchecked = unchecked});
    // A file that already held the copy's bytes is not changed and the command succeeds with
    // status 0.
    if (!restored.changed) {
        Say(target + " held the bytes of its copy " + Quoted(copy.path.filename()) + " already: nothing was written.");
        return 0;
    }
    Say(target + " is restored to its copy " + Quoted(copy.path.filename()) + " of " + times + ".");
    // `keptAs` is empty when the earlier bytes were not kept under a new name, and then no line is
    // said.
    if (restored.keptAs) Say("The bytes it held are kept as " + Quoted(*restored.keptAs) + ".");
    return 0;
}

}  // namespace

extern const Command RestoreCommand{
    "restore",
    "restore FILE [--copy NAME] [--yes]",
    "      Writes a copy back over FILE: the bytes FILE held just before its last change, or the copy\n"
    "      NAME (as backups lists it). What FILE holds is kept as a copy first.\n",
    "quirnel-cli restore topmenu_plugin.rco --copy \"topmenu_plugin.rco 2026-12-13 14-05-09.rco\" --yes",
    1,
    {"--yes"},
    {"--copy"},
    {},
    Restore,
};

}  // namespace cli
