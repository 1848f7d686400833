#include "backups/Backups.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <system_error>

namespace backups {

using fileio::File;
using fileio::FileError;
using std::filesystem::path;

namespace {

using Text = path::string_type;  // names as the system holds them
using Char = path::value_type;

std::string Quoted(const path& file) { return "\"" + fileio::DisplayPath(file) + "\""; }

std::string NothingWritten(const path& original) {
    return "Nothing was written: the backup of " + Quoted(original) + " could not be made: ";
}

std::vector<unsigned char> ReadWhole(File& file, std::uint64_t size) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    file.Seek(0);
    file.Read(bytes.data(), bytes.size());
    return bytes;
}

bool HoldsBytes(const path& copy, std::span<const unsigned char> bytes) {
    File file = File::Open(copy, fileio::OpenMode::Read);
    const std::uint64_t size = file.Size();
    const bool same = size == bytes.size() && std::ranges::equal(ReadWhole(file, size), bytes);
    file.Close();
    return same;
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

// A name for the copy while it is written, which no listing takes for a
// backup; random, so that two programs writing a copy at once never share one.
path PartialName(const path& fileName) {
    std::random_device random;
    char tag[32];
    std::snprintf(tag, sizeof tag, ".%08x%08x.partial", random(), random());
    path name = fileName;
    name += tag;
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

BackupTime LocalTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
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

std::optional<BackupEntry> ParseBackupName(const path& name, const path& fileName) {
    const Text text = name.filename().native();
    const Text head = fileName.filename().native() + Char(' ');
    const Text extension = fileName.filename().extension().native();
    // "YYYY-MM-DD HH-MM-SS", then " (n)" or nothing, then the extension.
    constexpr std::size_t StampSize = 19;
    if (text.size() < head.size() + StampSize + extension.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    const std::size_t at = head.size();
    for (std::size_t separator : {4u, 7u, 13u, 16u})
        if (text[at + separator] != '-') return std::nullopt;
    if (text[at + 10] != ' ') return std::nullopt;
    BackupEntry entry;
    entry.path = name;
    BackupTime& time = entry.time;
    time = {Number(text, at, 4),      Number(text, at + 5, 2),  Number(text, at + 8, 2),
            Number(text, at + 11, 2), Number(text, at + 14, 2), Number(text, at + 17, 2)};
    if (time.year < 0 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour < 0 ||
        time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 60)
        return std::nullopt;
    const std::size_t rest = at + StampSize, restSize = text.size() - extension.size() - rest;
    if (restSize > 0) {
        // " (n)", n from 2, without leading zeros
        if (restSize < 4 || text[rest] != ' ' || text[rest + 1] != '(' || text[rest + restSize - 1] != ')' ||
            text[rest + 2] == '0' || restSize > 4 + 8)
            return std::nullopt;
        entry.number = Number(text, rest + 2, restSize - 3);
        if (entry.number < 2) return std::nullopt;
    }
    return entry;
}

std::vector<BackupEntry> ListBackups(const path& folder, const path& fileName) {
    std::vector<BackupEntry> entries;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        std::optional<BackupEntry> entry = ParseBackupName(it->path().filename(), fileName);
        if (!entry) continue;
        entry->path = it->path();
        std::error_code sizeError;
        entry->size = it->file_size(sizeError);
        if (sizeError) continue;
        entries.push_back(std::move(*entry));
    }
    std::ranges::sort(entries, [](const BackupEntry& a, const BackupEntry& b) {
        return a.time != b.time ? a.time > b.time : a.number > b.number;
    });
    return entries;
}

KeptCopy Keep(const path& folder, const path& original, std::span<const unsigned char> bytes,
              std::chrono::system_clock::time_point when) {
    if (folder.empty()) throw std::invalid_argument("no folder for the backup of " + Quoted(original));
    const path fileName = original.filename();
    std::optional<path> partial, made;
    try {
        const std::vector<BackupEntry> entries = ListBackups(folder, fileName);
        for (const BackupEntry& entry : entries)
            if (entry.size == bytes.size() && HoldsBytes(entry.path, bytes)) return {entry.path, false};

        MakeFolder(folder);
        partial = folder / PartialName(fileName);
        File copy = File::Create(*partial);
        copy.Write(bytes.data(), bytes.size());
        copy.Flush();
        copy.Close();
        // The first free name of this second; a name taken meanwhile by
        // another program's copy is passed over.
        const BackupTime time = LocalTime(when);
        for (int number = 1; !made; ++number) {
            const path name = folder / BackupName(fileName, time, number);
            try {
                fileio::RenameNew(*partial, name);
                made = name;
                partial.reset();
            } catch (const FileError& error) {
                if (error.refusal() != fileio::Refusal::NameTaken) throw;
            }
        }
        fileio::FlushFolder(folder);
        return {*made, true};
    } catch (const FileError& error) {
        RemoveQuietly(partial);
        RemoveQuietly(made);
        // The copy's name while it is written is no concern of the user's.
        const std::string why = partial && error.path() == *partial
                                    ? "its copy cannot be written to the folder " + Quoted(folder) + ": " +
                                          error.reason()
                                    : error.what();
        throw BackupError(error.kind(), error.path(), NothingWritten(original) + why, error.refusal());
    } catch (const std::filesystem::filesystem_error& error) {
        RemoveQuietly(partial);
        RemoveQuietly(made);
        throw BackupError(fileio::ErrorKind::Create, error.path1(),
                          NothingWritten(original) + "cannot create the folder " + Quoted(error.path1()) + ": " +
                              error.code().message());
    }
}

Restored RestoreFromBackup(const path& target, const path& backupFile, const path& backupsFolder) {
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
    Restored restored;
    if (current == wanted) {
        file.Close();
        return restored;
    }
    restored.keptAs = Keep(backupsFolder, target, current).path;
    file.Seek(0);
    file.Write(wanted.data(), wanted.size());
    if (current.size() > wanted.size()) file.Truncate(wanted.size());
    file.Flush();
    file.Close();
    restored.changed = true;
    return restored;
}

}  // namespace backups
