// Keeping bytes: finding the copy kept of them already, or writing a new one.
#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "backups/BackupCleanUp.h"
#include "backups/BackupFiles.h"
#include "backups/BackupIndex.h"
#include "backups/BackupRecordFile.h"
#include "backups/Backups.h"
#include "backups/Sha256.h"

namespace backups {

using fileio::File;
using fileio::FileError;
using fileio::Quoted;
using std::filesystem::path;
using Clock = std::chrono::system_clock;

namespace {

// The first free name of this second for a new copy, the record first: a
// name whose copy or record is there already is passed over. The name is
// listed in the index before the copy takes it.
path NameNewCopy(const path& folder, const path& fileName, const std::string& sha256, Clock::time_point when,
                 path& copyPartial, path& recordPartial, std::optional<path>& recordNamed) {
    const BackupTime time = LocalTime(when);
    for (int number = 1;; ++number) {
        const path name = folder / BackupName(fileName, time, number);
        std::error_code ignored;
        if (std::filesystem::exists(name, ignored) || std::filesystem::exists(RecordPath(name), ignored)) continue;
        try {
            fileio::RenameNew(recordPartial, RecordPath(name));
        } catch (const FileError& error) {
            if (error.refusal() != fileio::Refusal::NameTaken) throw;
            continue;
        }
        recordNamed = RecordPath(name);
        ListInIndex(folder, sha256, name);
        try {
            fileio::RenameNew(copyPartial, name);
            return name;
        } catch (const FileError& error) {
            if (error.refusal() != fileio::Refusal::NameTaken) throw;
        }
        // A copy of that name came meanwhile: the record goes back under a
        // temporary name, and the next number is tried.
        const path back = folder / PartialName(fileName);
        fileio::RenameNew(*recordNamed, back);
        recordNamed.reset();
        recordPartial = back;
    }
}

// Whether copy still holds the bytes its record says, which are bytes (their
// SHA-256 is the record's): compared byte for byte, no second hash. A copy
// that cannot be read is none that can be trusted.
bool StillHolds(const path& copy, std::span<const unsigned char> bytes) {
    File file = OpenWaiting(copy, true);
    if (file.Size() != bytes.size()) return false;
    const std::vector<unsigned char> held = ReadWhole(file, bytes.size());
    file.Close();
    return std::ranges::equal(held, bytes);
}

// Moves a copy that no longer holds its record's bytes, with its record, to
// "<copy>.changed" (or ".changed 2", ...), which no list takes for a copy;
// says so in a note.
std::string SetAside(const path& copy) {
    const std::string changed = "The backup " + Quoted(copy) + " no longer holds the bytes its record says were kept";
    for (int number = 1; number < 1000; ++number) {
        path aside = copy;
        aside += number == 1 ? ".changed" : ".changed " + std::to_string(number);
        try {
            fileio::RenameNew(copy, aside);
        } catch (const FileError& error) {
            if (error.refusal() == fileio::Refusal::NameTaken) continue;
            return changed + " (it could not be set aside: " + error.reason() + "); a new copy is made.";
        }
        try {
            fileio::RenameNew(RecordPath(copy), RecordPath(aside));
        } catch (const FileError&) {
            // Its record stays behind, a record without its copy.
        }
        return changed + ": it is set aside as " + Quoted(aside) + ", and a new copy is made.";
    }
    return changed + "; a new copy is made.";
}

// Keeps bytes of the file shown, named fileName, whose record names origin.
KeptCopy KeepAs(const path& folder, const path& fileName, const path& origin, const path& shown,
                std::span<const unsigned char> bytes, Clock::time_point when) {
    if (folder.empty()) throw std::invalid_argument("no folder for the backup of " + Quoted(shown));
    const std::string sha256 = HexText(Sha256(bytes));
    KeptCopy kept;
    std::optional<path> copyPartial, recordPartial, made, recordNamed;
    try {
        MakeFolder(folder);
        const bool cleanUp = CleanUpDue(folder);
        if (cleanUp) RemoveLeftovers(folder);
        // A copy of these bytes from this file is found by the index and its
        // record; it is trusted once it is read and still holds them.
        ListedCopies listed = CopiesListedFor(folder, sha256);
        if (cleanUp) MarkCleanedUp(folder);
        kept.notes = std::move(listed.notes);
        for (const path& copy : listed.copies) {
            std::error_code error;
            if (!ParseBackupName(copy.filename()) || !std::filesystem::is_regular_file(copy, error)) continue;
            const RecordRead read = ReadRecord(copy);
            if (!read.problem.empty())
                kept.notes.push_back("The backup " + Quoted(copy) + " is passed over: " + read.problem + ".");
            if (!read.record || !SameOrigin(read.record->origin, origin) || read.record->size != bytes.size() ||
                read.record->sha256 != sha256)
                continue;
            bool holds = false;
            try {
                holds = StillHolds(copy, bytes);
            } catch (const FileError& error) {
                kept.notes.push_back("The backup " + Quoted(copy) + " is passed over: it cannot be read: " +
                                     error.reason() + ".");
                continue;
            }
            if (!holds) {
                kept.notes.push_back(SetAside(copy));
                continue;
            }
            AddKeptTime(RecordPath(copy), when);
            kept.path = copy;
            return kept;
        }

        copyPartial = folder / PartialName(fileName);
        WriteNewFile(*copyPartial, bytes);
        recordPartial = folder / PartialName(fileName);
        const std::string record = RecordText(origin, bytes.size(), sha256, when);
        WriteNewFile(*recordPartial, std::span(reinterpret_cast<const unsigned char*>(record.data()), record.size()));
        made = NameNewCopy(folder, fileName, sha256, when, *copyPartial, *recordPartial, recordNamed);
        copyPartial.reset();
        recordPartial.reset();
        fileio::FlushFolder(folder);
        // A copy is never written again: let the system keep others from it.
        fileio::MakeReadOnly(*made);
        kept.path = *made;
        kept.madeNow = true;
        return kept;
    } catch (const FileError& error) {
        // The copy goes before its record: never a copy with a record of others.
        for (const auto* file : {&made, &copyPartial, &recordNamed, &recordPartial}) RemoveQuietly(*file);
        // The names of files being written are no concern of the user's.
        const bool inFolder = error.path().parent_path() == folder && !made;
        const std::string why = inFolder ? "its copy cannot be written to the folder " + Quoted(folder) + ": " +
                                               error.reason()
                                         : error.what();
        throw BackupError(error.kind(), error.path(), NothingWritten(shown) + why, error.refusal());
    } catch (const std::filesystem::filesystem_error& error) {
        for (const auto* file : {&made, &copyPartial, &recordNamed, &recordPartial}) RemoveQuietly(*file);
        throw BackupError(fileio::ErrorKind::Create, error.path1(),
                          NothingWritten(shown) + "cannot create the folder " + Quoted(error.path1()) + ": " +
                              error.code().message());
    }
}

}  // namespace

std::vector<unsigned char> ReadForBackup(File& file) {
    const std::uint64_t size = file.Size();
    if (size > LargestFile)
        throw BackupError(fileio::ErrorKind::Read, file.path(),
                          NothingWritten(file.path()) + "it has " + std::to_string(size) +
                              " bytes, and backups are made of files of up to " + std::to_string(LargestFile) +
                              " bytes");
    return ReadWhole(file, size);
}

KeptCopy Keep(const path& folder, const path& original, std::span<const unsigned char> bytes, Clock::time_point when) {
    return KeepAs(folder, original.filename(), OriginPath(original), original, bytes, when);
}

KeptCopy Keep(const path& folder, const File& original, std::span<const unsigned char> bytes, Clock::time_point when) {
    const path& opened = original.OpenedPath();
    return KeepAs(folder, opened.filename(), opened, original.path(), bytes, when);
}

}  // namespace backups
