// The record beside each copy: its format, and reading and appending it.
#include "backups/BackupRecordFile.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <thread>
#include <vector>

#include "backups/BackupFiles.h"

namespace backups {

using fileio::File;
using fileio::FileError;
using std::filesystem::path;
using Clock = std::chrono::system_clock;

namespace {

constexpr char RecordHeading[] = "Quirnel backup record 1";
// A record holds a few lines and one more for each time its bytes were kept
// again; a larger file is no record of this program's.
constexpr std::uint64_t LargestRecord = 256 * 1024;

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

std::string KeptLine(Clock::time_point when) { return "kept " + TimeField(when) + "\n"; }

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

}  // namespace

File OpenWaiting(const path& file, bool shared) {
    const auto until = std::chrono::steady_clock::now() + HeldFileWait;
    for (;;) {
        try {
            return shared ? File::OpenShared(file) : File::Open(file, fileio::OpenMode::ReadWrite);
        } catch (const FileError& error) {
            if (error.refusal() != fileio::Refusal::InUseElsewhere || std::chrono::steady_clock::now() >= until)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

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

std::string RecordText(const path& origin, std::uint64_t size, const std::string& sha256, Clock::time_point when) {
    return std::string(RecordHeading) + "\norigin " + EscapedPath(origin) + "\nsize " + std::to_string(size) +
           "\nsha256 " + sha256 + "\n" + KeptLine(when);
}

RecordRead ReadRecord(const path& copy) {
    const path file = RecordPath(copy);
    if (!fileio::FileExists(file)) return {};
    try {
        File record = OpenWaiting(file, true);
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

void AddKeptTime(const path& record, Clock::time_point when) {
    File file = OpenWaiting(record, false);
    const std::string line = "\n" + KeptLine(when);
    file.Seek(file.Size());
    file.Write(line.data(), line.size());
    file.Flush();
    file.Close();
}

}  // namespace backups
