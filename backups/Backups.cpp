#include "backups/Backups.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <system_error>

#include "backups/Sha256.h"

namespace backups {

using fileio::File;
using fileio::FileError;
using std::filesystem::path;
using Clock = std::chrono::system_clock;

namespace {

using Text = path::string_type;  // names as the system holds them
using Char = path::value_type;

constexpr char RecordSuffix[] = ".record";
constexpr char PartialSuffix[] = ".partial";
constexpr char RecordHeading[] = "Quirnel backup record 1";
// A record holds a few lines and one more for each time its bytes were kept
// again; a larger file is no record of this program's.
constexpr std::uint64_t LargestRecord = 256 * 1024;
// What an earlier stop left behind is removed once it is this old: by then
// no running action is still writing it.
constexpr auto LeftoverAge = std::chrono::hours(24);

using fileio::Quoted;

std::string NothingWritten(const path& original) {
    return "Nothing was written: the backup of " + Quoted(original) + " could not be made: ";
}

std::vector<unsigned char> ReadWhole(File& file, std::uint64_t size) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    file.Seek(0);
    file.Read(bytes.data(), bytes.size());
    return bytes;
}

bool EndsWith(const Text& text, const char* suffix) {
    const Text tail = path(suffix).native();
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The folder without a last separator, so that its parent is the folder above.
path WithoutLastSeparator(const path& folder) { return folder.has_filename() ? folder : folder.parent_path(); }

// Creates folder with the levels above it that are missing; each new level
// is a new name in the level above, flushed there.
void MakeFolder(const path& folder) {
    std::vector<path> missing;
    std::error_code error;
    for (path level = WithoutLastSeparator(folder); !level.empty() && !std::filesystem::exists(level, error);
         level = level.parent_path()) {
        missing.push_back(level);
        if (level == level.parent_path()) break;
    }
    if (missing.empty()) return;
    std::filesystem::create_directories(folder);
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) fileio::FlushFolder(level->parent_path());
}

// A name for a file while it is written, which no listing takes for a backup
// or a record; random, so that two programs writing at once never share one.
path PartialName(const path& fileName) {
    std::random_device random;
    char tag[32];
    std::snprintf(tag, sizeof tag, ".%08x%08x", random(), random());
    path name = fileName;
    name += tag;
    name += PartialSuffix;
    return name;
}

void RemoveQuietly(const std::optional<path>& file) {
    std::error_code ignored;
    if (file) std::filesystem::remove(*file, ignored);
}

bool IsDigit(Char c) { return c >= '0' && c <= '9'; }

// The number of count digits at text[at]; -1 when they are not all digits.
int Number(const Text& text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!IsDigit(text[i])) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// --- Records ---------------------------------------------------------------

// Times in a record: microseconds since 1970, always 20 digits, so that a
// line cut short by a stop is never taken for a time.
std::string TimeField(Clock::time_point when) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    char text[32];
    std::snprintf(text, sizeof text, "%020" PRId64, static_cast<std::int64_t>(micros < 0 ? 0 : micros));
    return text;
}

// A time the clock can hold (the system clock counts nanoseconds in 64 bits
// on some systems: up to the year 2262); a larger one is damage.
std::optional<Clock::time_point> ParseTime(const std::string& text) {
    if (text.size() != 20 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    constexpr std::uint64_t Largest = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::duration::max()).count());
    std::uint64_t micros = 0;
    for (char c : text) {
        if (micros > (Largest - static_cast<std::uint64_t>(c - '0')) / 10) return std::nullopt;
        micros = micros * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(static_cast<std::chrono::microseconds::rep>(micros))));
}

// The origin's UTF-8 text, with "%", line feeds and carriage returns escaped
// so that any path is one line.
std::string EscapedPath(const path& origin) {
    const std::u8string utf8 = origin.u8string();
    std::string text;
    for (char8_t unit : utf8) {
        const char c = static_cast<char>(unit);
        if (c == '%' || c == '\n' || c == '\r') {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            text += escape;
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<path> UnescapedPath(const std::string& text) {
    std::u8string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            utf8 += static_cast<char8_t>(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const std::string hex = text.substr(i + 1, 2);
        if (!std::ranges::all_of(hex, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        utf8 += static_cast<char8_t>(std::stoi(hex, nullptr, 16));
        i += 2;
    }
    try {
        return path(utf8);
    } catch (const std::exception&) {  // not UTF-8 where the system wants it so
        return std::nullopt;
    }
}

std::string KeptLine(Clock::time_point when) { return "kept " + TimeField(when) + "\n"; }

std::string RecordText(const path& origin, std::uint64_t size, const std::string& sha256, Clock::time_point when) {
    return std::string(RecordHeading) + "\norigin " + EscapedPath(origin) + "\nsize " + std::to_string(size) +
           "\nsha256 " + sha256 + "\n" + KeptLine(when);
}

// A record's text; none when it is not one. A line without its line feed
// (an append a stop cut short) is passed over.
std::optional<BackupRecord> ParseRecord(const std::string& text) {
    BackupRecord record;
    bool heading = false, origin = false, size = false, sha = false, kept = false;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        if (!heading) {
            if (line != RecordHeading) return std::nullopt;
            heading = true;
        } else if (key == "origin" && !origin) {
            const std::optional<path> parsed = UnescapedPath(value);
            if (!parsed || parsed->empty()) return std::nullopt;
            record.origin = *parsed;
            origin = true;
        } else if (key == "size" && !size) {
            if (value.empty() || value.size() > 19 ||
                !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            record.size = std::stoull(value);
            size = true;
        } else if (key == "sha256" && !sha) {
            if (value.size() != 64 || !std::ranges::all_of(value, [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                }))
                return std::nullopt;
            record.sha256 = value;
            sha = true;
        } else if (key == "kept") {
            // A time that does not parse is one a stop cut short, mended by
            // the line feed of the next append: passed over.
            if (const auto when = ParseTime(value)) {
                record.firstKept = kept ? std::min(record.firstKept, *when) : *when;
                record.lastKept = kept ? std::max(record.lastKept, *when) : *when;
                kept = true;
            }
        }
    }
    if (!(heading && origin && size && sha && kept)) return std::nullopt;
    return record;
}

// The record of copy: none when there is no record file; a problem when one
// is there but cannot be read or is no record.
struct RecordRead {
    std::optional<BackupRecord> record;
    std::string problem;
};

RecordRead ReadRecord(const path& copy) {
    const path file = RecordPath(copy);
    if (!fileio::FileExists(file)) return {};
    try {
        File record = File::Open(file, fileio::OpenMode::Read);
        const std::uint64_t size = record.Size();
        if (size > LargestRecord) return {std::nullopt, "its record has " + std::to_string(size) + " bytes, too many"};
        const std::vector<unsigned char> bytes = ReadWhole(record, size);
        record.Close();
        std::optional<BackupRecord> parsed = ParseRecord(std::string(bytes.begin(), bytes.end()));
        if (!parsed) return {std::nullopt, "its record is damaged"};
        return {std::move(parsed), {}};
    } catch (const FileError& error) {
        return {std::nullopt, "its record cannot be read: " + error.reason()};
    }
}

void WriteNewFile(const path& file, std::span<const unsigned char> bytes) {
    File out = File::Create(file);
    out.Write(bytes.data(), bytes.size());
    out.Flush();
    out.Close();
}

// Adds a time to a record, under the record's own hold. The line feed before
// it ends a line that an earlier stop may have cut short.
void AddKeptTime(const path& record, Clock::time_point when) {
    File file = File::Open(record, fileio::OpenMode::ReadWrite);
    const std::string line = "\n" + KeptLine(when);
    file.Seek(file.Size());
    file.Write(line.data(), line.size());
    file.Flush();
    file.Close();
}

// Removes what an earlier stop left behind: copies and records still under
// their ".partial" names, and records whose copy never got its name. Only
// files a day old, and only those no program holds (one that another
// running action writes is held).
void RemoveLeftovers(const path& folder) {
    std::error_code error;
    const auto oldest = std::filesystem::file_time_type::clock::now() - LeftoverAge;
    std::vector<path> leftovers;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error)) {
        const Text name = it->path().filename().native();
        const bool partial = EndsWith(name, PartialSuffix);
        bool orphan = false;
        if (!partial && EndsWith(name, RecordSuffix)) {
            Text copy = it->path().native();
            copy.resize(copy.size() - path(RecordSuffix).native().size());
            std::error_code existsError;
            orphan = !std::filesystem::exists(path(copy), existsError) && !existsError;
        }
        std::error_code kindError, timeError;
        if ((partial || orphan) && it->is_regular_file(kindError) && it->last_write_time(timeError) < oldest &&
            !timeError)
            leftovers.push_back(it->path());
    }
    for (const path& leftover : leftovers) {
        try {
            File held = File::Open(leftover, fileio::OpenMode::ReadWrite);
            held.Close();
        } catch (const FileError&) {
            continue;  // held, or gone: not ours to remove now
        }
        std::error_code ignored;
        std::filesystem::remove(leftover, ignored);
    }
}

// The first free name of this second for a new copy, the record first: a
// name whose copy or record is there already is passed over.
path NameNewCopy(const path& folder, const path& fileName, Clock::time_point when, path& copyPartial,
                 path& recordPartial, std::optional<path>& recordNamed) {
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

#ifdef _WIN32
std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
#endif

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

BackupTime LocalTime(Clock::time_point when) {
    const std::time_t seconds = Clock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

Clock::time_point FromLocalTime(const BackupTime& time) {
    std::tm local{};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    return seconds == static_cast<std::time_t>(-1) ? Clock::time_point() : Clock::from_time_t(seconds);
}

path BackupName(const path& fileName, const BackupTime& time, int number) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    std::string tail = stamp;
    if (number > 1) tail += " (" + std::to_string(number) + ")";
    path name = fileName.filename();
    name += tail;
    name += fileName.filename().extension();
    return name;
}

path RecordPath(const path& copy) {
    path record = copy;
    record += RecordSuffix;
    return record;
}

path OriginPath(const path& file) {
    std::error_code error;
    const path absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

bool SameOrigin(const path& a, const path& b) {
#ifdef _WIN32
    // Windows' names ignore case.
    return Lowered(a.generic_string()) == Lowered(b.generic_string());
#else
    return a == b;
#endif
}

std::optional<BackupEntry> ParseBackupName(const path& name) {
    const Text text = name.filename().native();
    // "<file name> YYYY-MM-DD HH-MM-SS", then " (n)" or nothing, then the
    // file name's own extension.
    const Text extension = path(text).extension().native();
    Text rest = text.substr(0, text.size() - extension.size());
    int number = 1;
    if (!rest.empty() && rest.back() == ')') {
        const std::size_t open = rest.rfind(Char('('));
        if (open == Text::npos || open < 1 || rest[open - 1] != ' ') return std::nullopt;
        const std::size_t digits = rest.size() - open - 2;
        if (digits == 0 || digits > 8 || rest[open + 1] == '0') return std::nullopt;
        number = Number(rest, open + 1, digits);
        if (number < 2) return std::nullopt;
        rest.resize(open - 1);
    }
    constexpr std::size_t StampSize = 19;
    if (rest.size() < StampSize + 2) return std::nullopt;
    const std::size_t at = rest.size() - StampSize;
    if (rest[at - 1] != ' ') return std::nullopt;
    for (std::size_t separator : {4u, 7u, 13u, 16u})
        if (rest[at + separator] != '-') return std::nullopt;
    if (rest[at + 10] != ' ') return std::nullopt;
    BackupEntry entry;
    entry.path = name;
    entry.number = number;
    entry.fileName = path(rest.substr(0, at - 1));
    if (entry.fileName.extension().native() != extension) return std::nullopt;
    BackupTime& time = entry.time;
    time = {Number(rest, at, 4),      Number(rest, at + 5, 2),  Number(rest, at + 8, 2),
            Number(rest, at + 11, 2), Number(rest, at + 14, 2), Number(rest, at + 17, 2)};
    if (time.year < 0 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour < 0 ||
        time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 60)
        return std::nullopt;
    return entry;
}

std::optional<BackupEntry> ParseBackupName(const path& name, const path& fileName) {
    std::optional<BackupEntry> entry = ParseBackupName(name);
    if (!entry || entry->fileName.native() != fileName.filename().native()) return std::nullopt;
    return entry;
}

Clock::time_point BackupEntry::LastKept() const { return record ? record->lastKept : FromLocalTime(time); }

std::string BackupEntry::LastKeptText() const {
    const BackupTime t = LocalTime(LastKept());
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return number > 1 ? std::string(text) + " (" + std::to_string(number) + ")" : std::string(text);
}

namespace {

std::vector<BackupEntry> List(const path& folder, const std::optional<path>& fileName) {
    std::vector<BackupEntry> entries;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        std::optional<BackupEntry> entry =
            fileName ? ParseBackupName(it->path().filename(), *fileName) : ParseBackupName(it->path().filename());
        if (!entry) continue;
        entry->path = it->path();
        std::error_code sizeError;
        entry->size = it->file_size(sizeError);
        if (sizeError) continue;
        entries.push_back(std::move(*entry));
    }
    for (BackupEntry& entry : entries) {
        RecordRead read = ReadRecord(entry.path);
        entry.recordProblem = std::move(read.problem);
        if (read.record && read.record->size != entry.size) {
            entry.recordProblem = "its record is of " + std::to_string(read.record->size) + " bytes, the copy of " +
                                  std::to_string(entry.size);
            read.record.reset();
        }
        entry.record = std::move(read.record);
    }
    std::ranges::sort(entries, [](const BackupEntry& a, const BackupEntry& b) {
        if (a.LastKept() != b.LastKept()) return a.LastKept() > b.LastKept();
        if (a.time != b.time) return a.time > b.time;
        return a.number > b.number;
    });
    return entries;
}

}  // namespace

std::vector<BackupEntry> ListBackups(const path& folder, const path& fileName) { return List(folder, fileName); }

std::vector<BackupEntry> ListAllBackups(const path& folder) { return List(folder, std::nullopt); }

KeptCopy Keep(const path& folder, const path& original, std::span<const unsigned char> bytes, Clock::time_point when) {
    if (folder.empty()) throw std::invalid_argument("no folder for the backup of " + Quoted(original));
    const path fileName = original.filename();
    const path origin = OriginPath(original);
    const std::string sha256 = HexText(Sha256(bytes));
    KeptCopy kept;
    std::optional<path> copyPartial, recordPartial, made, recordNamed;
    try {
        // A copy of these bytes from this file is found by the records of the
        // copies of their size alone; no copy is read.
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
             it.increment(error)) {
            std::error_code sizeError;
            if (!ParseBackupName(it->path().filename(), fileName) || it->file_size(sizeError) != bytes.size() ||
                sizeError)
                continue;
            const RecordRead read = ReadRecord(it->path());
            if (!read.problem.empty())
                kept.notes.push_back("The backup " + Quoted(it->path()) + " is passed over: " + read.problem + ".");
            if (read.record && SameOrigin(read.record->origin, origin) && read.record->size == bytes.size() &&
                read.record->sha256 == sha256) {
                RemoveLeftovers(folder);
                AddKeptTime(RecordPath(it->path()), when);
                kept.path = it->path();
                return kept;
            }
        }

        MakeFolder(folder);
        RemoveLeftovers(folder);
        copyPartial = folder / PartialName(fileName);
        WriteNewFile(*copyPartial, bytes);
        recordPartial = folder / PartialName(fileName);
        const std::string record = RecordText(origin, bytes.size(), sha256, when);
        WriteNewFile(*recordPartial, std::span(reinterpret_cast<const unsigned char*>(record.data()), record.size()));
        made = NameNewCopy(folder, fileName, when, *copyPartial, *recordPartial, recordNamed);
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
        throw BackupError(error.kind(), error.path(), NothingWritten(original) + why, error.refusal());
    } catch (const std::filesystem::filesystem_error& error) {
        for (const auto* file : {&made, &copyPartial, &recordNamed, &recordPartial}) RemoveQuietly(*file);
        throw BackupError(fileio::ErrorKind::Create, error.path1(),
                          NothingWritten(original) + "cannot create the folder " + Quoted(error.path1()) + ": " +
                              error.code().message());
    }
}

std::optional<std::string> WhyNotToChange(const path& file, const path& backupsFolder) {
    if (backupsFolder.empty() || !fileio::IsSameFolder(fileio::FolderOf(file), backupsFolder)) return std::nullopt;
    std::string text = Quoted(file) + " is a copy kept in the backups folder " + Quoted(backupsFolder) +
                       ", which is never changed. ";
    const RecordRead read = ReadRecord(file);
    if (read.record)
        text += "Its original is " + Quoted(read.record->origin) + ".";
    else
        text += "Where it came from is not recorded.";
    return text;
}

Restored RestoreFromBackup(const path& target, const path& backupFile, const path& backupsFolder) {
    if (const auto why = WhyNotToChange(target, backupsFolder)) throw RestoreRefused("Nothing was restored: " + *why);
    if (!ParseBackupName(backupFile.filename(), target.filename()))
        throw RestoreRefused("Nothing was restored: " + Quoted(backupFile) + " is no backup of a file named " +
                             Quoted(target.filename()) + ".");
    File file = File::Open(target, fileio::OpenMode::ReadWrite);
    const std::vector<unsigned char> current = ReadForBackup(file);
    File backup = File::Open(backupFile, fileio::OpenMode::Read);
    const std::uint64_t size = backup.Size();
    if (size > LargestFile)
        throw RestoreRefused("Nothing was restored: " + Quoted(backupFile) + " has " + std::to_string(size) +
                             " bytes, more than any backup.");
    const std::vector<unsigned char> wanted = ReadWhole(backup, size);
    backup.Close();
    if (const RecordRead read = ReadRecord(backupFile);
        read.record && (read.record->size != wanted.size() || read.record->sha256 != HexText(Sha256(wanted))))
        throw RestoreRefused("Nothing was restored: the copy " + Quoted(backupFile) +
                             " no longer holds the bytes its record says were kept.");
    Restored restored;
    if (current == wanted) {
        file.Close();
        return restored;
    }
    restored.keptAs = Keep(backupsFolder, target, current).path;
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
