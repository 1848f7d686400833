// How copies are named and dated, and how a record names their origin.
#include <cstdio>
#include <ctime>
#include <system_error>

#include "backups/Backups.h"
#include "backups/BackupFiles.h"

namespace backups {

using std::filesystem::path;
using Clock = std::chrono::system_clock;

namespace {

using Char = path::value_type;

constexpr char RecordSuffix[] = ".record";

bool IsDigit(Char c) { return c >= '0' && c <= '9'; }

// The number of count digits at text[at]; -1 when they are not all digits.
int Number(const Text& text, std::size_t at, std::size_t count) {
    // Returns -1 when the digits run past the text's end. ParseBackupName asks for at most 8
    // digits, so the value always fits in an int.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!IsDigit(text[i])) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

// Returns the calendar fields in the local zone, with a full year and months counted from 1, as
// BackupName and FromLocalTime use them.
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
    // A tm_isdst of -1 lets mktime decide whether daylight saving applies. A time mktime cannot
    // convert gives the clock's epoch, which sorts last in ListBackups.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    return seconds == static_cast<std::time_t>(-1) ? Clock::time_point() : Clock::from_time_t(seconds);
}

// The file name, then the stamp with zero-padded fields, then " (n)" only when number is above 1,
// then the file name's extension again. So "notes.txt" with number 2 becomes "notes.txt <stamp>
// (2).txt", and the copy keeps the extension of its file.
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
    // The path the system names the file by once opened; for a file that is
    // not there, the path as given, absolute and tidied.
    if (std::optional<path> opened = fileio::OpenedPathOf(file)) return *opened;
    std::error_code error;
    const path absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

bool SameOrigin(const path& a, const path& b) { return fileio::SamePathText(a, b); }

std::optional<BackupEntry> ParseBackupName(const path& name) {
    const Text text = name.filename().native();
    // "<file name> YYYY-MM-DD HH-MM-SS", then " (n)" or nothing, then the
    // file name's own extension.
    const Text extension = path(text).extension().native();
    // Only the repeated extension is stripped here. The file's own extension is checked against it
    // further down.
    Text rest = text.substr(0, text.size() - extension.size());
    int number = 1;
    // Reads a trailing " (n)". A leading zero, more than 8 digits, or a value below 2 is refused,
    // so each number has one spelling and number 1 is never written out, as in BackupName. The
    // resize drops the space before "(".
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
    // The 19-character stamp needs a space and at least one character of file name before it.
    if (rest.size() < StampSize + 2) return std::nullopt;
    const std::size_t at = rest.size() - StampSize;
    if (rest[at - 1] != ' ') return std::nullopt;
    // Within the stamp, the date dashes are at 4 and 7, the space at 10, and the time dashes at 13
    // and 16.
    for (std::size_t separator : {4u, 7u, 13u, 16u})
        if (rest[at + separator] != '-') return std::nullopt;
    if (rest[at + 10] != ' ') return std::nullopt;
    BackupEntry entry;
    entry.path = name;
    entry.number = number;
    entry.fileName = path(rest.substr(0, at - 1));
    // "a.txt <stamp>.txt" gives "a.txt". "a.txt <stamp>.log" is refused, since ".txt" differs from
    // ".log".
    if (entry.fileName.extension().native() != extension) return std::nullopt;
    BackupTime& time = entry.time;
    time = {Number(rest, at, 4),      Number(rest, at + 5, 2),  Number(rest, at + 8, 2),
            Number(rest, at + 11, 2), Number(rest, at + 14, 2), Number(rest, at + 17, 2)};
    // Number's -1 for non-digits fails these bounds. A second of 60 allows a leap second. The day
    // is not checked against its month.
    if (time.year < 0 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour < 0 ||
        time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 60)
        return std::nullopt;
    return entry;
}

std::optional<BackupEntry> ParseBackupName(const path& name, const path& fileName) {
    std::optional<BackupEntry> entry = ParseBackupName(name);
    // File names are compared by their exact native text, so a difference in case alone is no
    // match.
    if (!entry || entry->fileName.native() != fileName.filename().native()) return std::nullopt;
    return entry;
}

// The latest time in the record wins. Without a readable record, the name's local time is used.
Clock::time_point BackupEntry::LastKept() const { return record ? record->lastKept : FromLocalTime(time); }

std::string BackupEntry::LastKeptText() const {
    const BackupTime t = LocalTime(LastKept());
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    // Shown with colons, and with " (n)" for later copies of the same second, so that entries with
    // equal times can still be told apart.
    return number > 1 ? std::string(text) + " (" + std::to_string(number) + ")" : std::string(text);
}

}  // namespace backups
