// Writing a copy back over its file.
#include <algorithm>

#include "backups/BackupFiles.h"
#include "backups/BackupRecordFile.h"
#include "backups/Backups.h"
#include "backups/Sha256.h"

namespace backups {

using fileio::File;
using fileio::FileError;
using fileio::Quoted;
using std::filesystem::path;

Restored RestoreFromBackup(const path& target, const path& backupFile, const path& backupsFolder,
                           const RestoreOptions& options) {
    // A copy, which is read-only, refused before an open for writing would fail.
    if (const auto why = WhyNotToChange(target, backupsFolder)) throw RestoreRefused("Nothing was restored: " + *why);
    // A copy is named after the file the system opened, which a link may
    // name otherwise.
    const std::optional<path> opened = fileio::OpenedPathOf(target);
    if (!ParseBackupName(backupFile.filename(), target.filename()) &&
        !(opened && ParseBackupName(backupFile.filename(), opened->filename())))
        throw RestoreRefused("Nothing was restored: " + Quoted(backupFile) + " is no backup of a file named " +
                             Quoted(target.filename()) + ".");
    File file = File::Open(target, fileio::OpenMode::ReadWrite);
    // What was opened is what counts, whatever the path said a moment before.
    if (const auto why = WhyNotToChange(file, backupsFolder)) throw RestoreRefused("Nothing was restored: " + *why);
    const std::vector<unsigned char> current = ReadForBackup(file);
    File backup = OpenWaiting(backupFile, true);
    const std::uint64_t size = backup.Size();
    if (size > LargestFile)
        throw RestoreRefused("Nothing was restored: " + Quoted(backupFile) + " has " + std::to_string(size) +
                             " bytes, more than any backup.");
    const std::vector<unsigned char> wanted = ReadWhole(backup, size);
    backup.Close();
    const RecordRead read = ReadRecord(backupFile);
    if (read.record && (read.record->size != wanted.size() || read.record->sha256 != HexText(Sha256(wanted))))
        throw RestoreRefused("Nothing was restored: the copy " + Quoted(backupFile) +
                             " no longer holds the bytes its record says were kept.");
    // Without its record a copy cannot be checked: restored only when the
    // user chose it so.
    if (!read.problem.empty() && !options.allowUnchecked)
        throw RestoreRefused("Nothing was restored: the copy " + Quoted(backupFile) + " cannot be checked: " +
                             read.problem + ".");
    Restored restored;
    if (current == wanted) {
        file.Close();
        return restored;
    }
    restored.keptAs = Keep(backupsFolder, file, current).path;
    const auto partly = [&](const FileError& error, const std::string& why) {
        return PartlyRestoredError(error, Quoted(target) + " may be partly restored: " + why +
                                              ". What it held before the restore is kept as " +
                                              Quoted(*restored.keptAs) + ".");
    };
    try {
        file.Seek(0);
        file.Write(wanted.data(), wanted.size());
        if (current.size() > wanted.size()) file.Truncate(wanted.size());
        file.Flush();
        // Read back: what the file holds now must be the copy.
        const std::uint64_t written = file.Size();
        if (written != wanted.size())
            throw partly(FileError(fileio::ErrorKind::Read, target, "read back"),
                         "read back, it has " + std::to_string(written) + " bytes, the copy " +
                             std::to_string(wanted.size()));
        const std::vector<unsigned char> readBack = ReadWhole(file, written);
        if (readBack != wanted) {
            const auto differs = std::ranges::mismatch(readBack, wanted).in1 - readBack.begin();
            throw partly(FileError(fileio::ErrorKind::Read, target, "read back"),
                         "read back, it differs from the copy " + Quoted(backupFile) + " at byte " +
                             std::to_string(differs));
        }
        file.Close();
    } catch (const PartlyRestoredError&) {
        throw;
    } catch (const FileError& error) {
        throw partly(error, error.what());
    }
    restored.changed = true;
    return restored;
}

}  // namespace backups
