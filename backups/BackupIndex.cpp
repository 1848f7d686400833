#include "backups/BackupIndex.h"

#include <map>
#include <system_error>

#include "backups/BackupFiles.h"
#include "backups/BackupRecordFile.h"
#include "backups/Backups.h"

namespace backups {

using fileio::File;
using fileio::FileError;
using std::filesystem::path;

namespace {

constexpr char CompleteName[] = "complete";
// An index holds a line for each copy of the same bytes; a larger file is no
// index of this program's.
constexpr std::uint64_t LargestIndex = 1 << 20;

std::string Line(const path& copy) { return EscapedPath(copy.filename()) + "\n"; }

// Makes the index folder when it is missing; its name then lasts in folder.
void MakeIndexFolder(const path& folder) {
    const path index = IndexFolder(folder);
    std::error_code error;
    if (std::filesystem::create_directory(index, error))
        fileio::FlushFolder(folder);
    else if (error)
        throw FileError(fileio::ErrorKind::Create, index,
                        "Cannot create the folder " + fileio::Quoted(index) + ": " + error.message(),
                        fileio::Refusal::None, error.message());
}

// Writes text as a new file of that name, whole or not at all; or, when one
// is there, adds it at its end. Not flushed: the index is a guide, and every
// copy it names is checked before it is trusted, so what a power cut takes
// of it costs no more than a second copy of some bytes.
void AddLines(const path& file, const std::string& text) {
    if (!fileio::FileExists(file)) {
        const path partial = file.parent_path() / PartialName(file.filename());
        try {
            fileio::File out = fileio::File::Create(partial);
            out.Write(text.data(), text.size());
            out.Close();
            fileio::RenameNew(partial, file);
            return;
        } catch (const FileError& error) {
            RemoveQuietly(partial);
            if (error.refusal() != fileio::Refusal::NameTaken) throw;
        }
    }
    File index = OpenWaiting(file, false);
    // The line feed before it ends a line an earlier stop may have cut short.
    const std::string lines = "\n" + text;
    index.Seek(index.Size());
    index.Write(lines.data(), lines.size());
    index.Close();
}

// The lines of an index for each SHA-256, told by the records of the copies;
// a copy whose record cannot be read is noted.
std::map<std::string, std::string> LinesFromRecords(const path& folder, std::vector<std::string>& notes) {
    std::map<std::string, std::string> lines;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error)) {
        std::error_code kindError;
        if (!ParseBackupName(it->path().filename()) || !it->is_regular_file(kindError)) continue;
        const RecordRead read = ReadRecord(it->path());
        if (read.record) lines[read.record->sha256] += Line(it->path());
        if (!read.problem.empty())
            notes.push_back("The backup " + fileio::Quoted(it->path()) + " is passed over: " + read.problem + ".");
    }
    return lines;
}

// Indexes every copy in folder by its record, then marks the index complete.
void IndexAnew(const path& folder, std::vector<std::string>& notes) {
    MakeIndexFolder(folder);
    const path index = IndexFolder(folder);
    for (const auto& [sha256, lines] : LinesFromRecords(folder, notes)) {
        std::error_code ignored;
        std::filesystem::remove(index / sha256, ignored);  // what an earlier indexing left
        AddLines(index / sha256, lines);
    }
    AddLines(index / CompleteName, "complete\n");
}

std::vector<path> Names(const path& folder, const std::string& text) {
    std::vector<path> copies;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::optional<path> name = UnescapedPath(text.substr(at, end - at));
        // A bare name of a file in the folder, nothing more.
        if (!name || name->empty() || *name != name->filename() || *name == "." || *name == "..") continue;
        const path copy = folder / *name;
        if (std::find(copies.begin(), copies.end(), copy) == copies.end()) copies.push_back(copy);
    }
    return copies;
}

}  // namespace

path IndexFolder(const path& folder) { return folder / "index"; }

bool CleanUpDue(const path& folder) {
    std::error_code error;
    const auto cleaned = std::filesystem::last_write_time(IndexFolder(folder) / CompleteName, error);
    return error || cleaned < std::filesystem::file_time_type::clock::now() - CleanUpInterval;
}

void MarkCleanedUp(const path& folder) {
    std::error_code ignored;  // a time that cannot be set only means a clean-up again next time
    std::filesystem::last_write_time(IndexFolder(folder) / CompleteName,
                                     std::filesystem::file_time_type::clock::now(), ignored);
}

ListedCopies CopiesListedFor(const path& folder, const std::string& sha256) {
    ListedCopies listed;
    const path index = IndexFolder(folder);
    if (!fileio::FileExists(index / CompleteName)) IndexAnew(folder, listed.notes);
    const path file = index / sha256;
    if (!fileio::FileExists(file)) return listed;
    std::string text;
    try {
        File in = OpenWaiting(file, true);
        const std::uint64_t size = in.Size();
        if (size <= LargestIndex) {
            const std::vector<unsigned char> bytes = ReadWhole(in, size);
            text.assign(bytes.begin(), bytes.end());
        }
        in.Close();
    } catch (const FileError&) {
        text.clear();
    }
    // An index that cannot be read: the records tell the same, more slowly.
    if (text.empty()) text = LinesFromRecords(folder, listed.notes)[sha256];
    listed.copies = Names(folder, text);
    return listed;
}

void ListInIndex(const path& folder, const std::string& sha256, const path& copy) {
    MakeIndexFolder(folder);
    AddLines(IndexFolder(folder) / sha256, Line(copy));
}

}  // namespace backups
