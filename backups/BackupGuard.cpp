// The refusal of every action to change a copy kept in the backups folder.
#include "backups/BackupRecordFile.h"
#include "backups/Backups.h"

namespace backups {

using fileio::Quoted;
using std::filesystem::path;

namespace {

// The refusal's text for file, which is the copy copy in backupsFolder.
std::string WhyNot(const path& file, const path& copy, const path& backupsFolder) {
    std::string text = Quoted(file) + " is a copy kept in the backups folder " + Quoted(backupsFolder) +
                       ", which is never changed. ";
    // The copy's record tells its original; a record that cannot be read gives the "not recorded"
    // sentence.
    const RecordRead read = ReadRecord(copy);
    if (read.record)
        text += "Its original is " + Quoted(read.record->origin) + ".";
    else
        text += "Where it came from is not recorded.";
    return text;
}

}  // namespace

std::optional<std::string> WhyNotToChange(const path& file, const path& backupsFolder) {
    // An empty backups folder means no guard at all.
    if (backupsFolder.empty()) return std::nullopt;
    if (const std::optional<path> copy = fileio::NameInFolder(file, backupsFolder))
        return WhyNot(file, *copy, backupsFolder);
    // A file about to be made there.
    if (!fileio::FileExists(file) && fileio::IsSameFolder(fileio::FolderOf(file), backupsFolder))
        return WhyNot(file, file, backupsFolder);
    return std::nullopt;
}

std::optional<std::string> WhyNotToChange(const fileio::File& file, const path& backupsFolder) {
    // Only the found-in-folder test applies to an open file, since a file that is open already
    // exists.
    if (backupsFolder.empty()) return std::nullopt;
    if (const std::optional<path> copy = fileio::NameInFolder(file, backupsFolder))
        return WhyNot(file.path(), *copy, backupsFolder);
    return std::nullopt;
}

fileio::File OpenToChange(const path& file, const path& backupsFolder, const std::string& nothing) {
    std::optional<fileio::File> opened;
    try {
        opened.emplace(fileio::File::Open(file, fileio::OpenMode::ReadWrite));
    } catch (const fileio::FileError&) {
        // When the open fails, a refusal takes the place of the open error so the reason given is
        // the guard's; otherwise the original error is rethrown.
        if (const auto why = WhyNotToChange(file, backupsFolder)) throw NotToChangeError(nothing + ": " + *why);
        throw;
    }
    // The check is made again on the opened handle, so the file actually opened is the one judged,
    // not only its path.
    if (const auto why = WhyNotToChange(*opened, backupsFolder)) throw NotToChangeError(nothing + ": " + *why);
    return std::move(*opened);
}

}  // namespace backups
