// backups: the copies kept of a file, as the window's restore list shows them.
#include "backups/BackupsFolder.h"
#include "backupinfo/BackupInfo.h"
#include "cli/CaptionText.h"
#include "cli/Command.h"
#include "cli/CopyWords.h"
#include "cli/Output.h"
#include "fileio/File.h"

namespace cli {

namespace {

// The display form of the path, escaped as a JSON string.
std::string JsonPath(const std::filesystem::path& path) { return JsonString(fileio::DisplayPath(path)); }

std::string JsonRow(const backups::RestoreCandidate& copy, const std::string& holds) {
    const backups::BackupEntry& entry = copy.entry;
    const std::optional<std::string> again = backups::KeptAgainText(entry);
    // Copies other than the file's own history are labelled by their record: those with one are
    // "other folder", and those without one are told apart by whether reading the record failed.
    const char* from = copy.source == backups::CopySource::ChosenFile ? "this file"
                       : entry.record                                 ? "other folder"
                       : entry.recordProblem.empty()                  ? "origin unknown"
                                                                      : "record cannot be read";
    // again, origin and recordProblem are JSON null when absent, never empty strings.
    return "{\"copy\":" + JsonPath(entry.path.filename()) + ",\"kept\":" + JsonString(backups::FirstKeptText(entry)) +
           ",\"again\":" + (again ? JsonString(*again) : "null") + ",\"size\":" + std::to_string(entry.size) +
           ",\"from\":" + JsonString(from) +
           ",\"origin\":" + (entry.record ? JsonPath(entry.record->origin) : "null") +
           ",\"recordProblem\":" + (entry.recordProblem.empty() ? "null" : JsonString(entry.recordProblem)) +
           ",\"holds\":" + JsonString(holds) + "}";
}

int Backups(const Arguments& arguments) {
    // Reads files[0], so the command must take at least one file.
    const std::filesystem::path& file = arguments.files[0];
    const std::filesystem::path folder = backups::BackupsFolder();
    // Fails rather than listing a folder that cannot be named.
    if (folder.empty()) throw fileio::FileError(fileio::ErrorKind::Open, {}, "The system names no folder for the backups");
    const backups::RestoreList list = backups::ListRestoreCandidates(file, folder);  // in the window's order
    if (list.copies.empty())
        Err("There is no backup of " + fileio::Quoted(file.filename()) + " in " + fileio::Quoted(folder) + ".\n");
    const bool json = arguments.Has("--json");
    std::string text = json ? "[" : "";
    for (const backups::RestoreCandidate& copy : list.copies) {
        const backups::BackupEntry& entry = copy.entry;
        std::string holds;
        // An unreadable copy stays listed, with the reason in its holds column instead of ending
        // the command.
        try {
            holds = backupinfo::DescribeBackup(entry.path, file.filename());
        } catch (const fileio::FileError& error) {
            holds = "cannot be read: " + error.reason();
        }
        if (json)
            text += (text.size() > 1 ? "," : "") + JsonRow(copy, holds);
        else
            text += CopyTimes(entry) + "\t" + std::to_string(entry.size) + " bytes\t" + CopyMark(copy) + "\t" + holds +
                    "\t" + fileio::DisplayPath(entry.path.filename()) + "\n";
    }
    // All rows are printed in one call, closing the JSON array when asked.
    Out(json ? text + "]\n" : text);
    return 0;
}

}  // namespace

extern const Command BackupsCommand{
    "backups",
    "backups FILE [--json]",
    "      The copies of FILE kept before each change, one a line, as the window lists them, the copies\n"
    "      whose bytes the file held last first: when first kept (and when kept again, where the file held\n"
    "      the same bytes again later), size, where it came from (\"this file\", \"other folder: ...\",\n"
    "      \"origin unknown\"), what it holds, and the copy's name; tab-separated. --json prints an array of\n"
    "      objects {copy, kept, again, size, from, origin, recordProblem, holds}.\n",
    "quirnel-cli backups topmenu_plugin.rco --json",
    1,
    {"--json"},
    {},
    {},
    Backups,
};

}  // namespace cli
