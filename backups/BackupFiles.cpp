/*
 * Helpers shared by backups/ for writing its folder: whole reads and writes, folder creation, and
 * temporary names. PartialName and PartialNameTime are a pair: one builds
 * "<name>.quirnel-<time>-<random>.partial", the other parses such a name back to its time so the
 * clean-up can judge its age. MakeFolder creates the missing levels and flushes each new name in
 * the level that holds it.
 */
#include "backups/BackupFiles.h"

#include <cstdio>
#include <random>
#include <system_error>

namespace backups {

using std::filesystem::path;

namespace {

constexpr char PartialSuffix[] = ".partial";
constexpr char PartialMark[] = ".quirnel-";

// The folder without a last separator, so that its parent is the folder above.
path WithoutLastSeparator(const path& folder) { return folder.has_filename() ? folder : folder.parent_path(); }

// The value of 16 hexadecimal digits at text[at]; none when they are not.
std::optional<std::uint64_t> Hex16(const Text& text, std::size_t at) {
    // Fewer than 16 characters left gives none rather than reading past the end.
    if (at + 16 > text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = at; i < at + 16; ++i) {
        const auto c = text[i];
        // Only lowercase hexadecimal is accepted, which is what the %016llx and %08x formats in
        // PartialName print.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // Each digit shifts in four bits: "00000000000000ff" gives 255.
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

bool HasAt(const Text& text, std::size_t at, const char* part) {
    // The suffix is turned into the system's own string type, so the comparison also works where
    // names are wide strings.
    const Text wanted = path(part).native();
    return at + wanted.size() <= text.size() && text.compare(at, wanted.size(), wanted) == 0;
}

}  // namespace

std::string NothingWritten(const path& original) {
    return "Nothing was written: the backup of " + fileio::Quoted(original) + " could not be made: ";
}

std::vector<unsigned char> ReadWhole(fileio::File& file, std::uint64_t size) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // Seek(0) makes the read start at the file's beginning whatever the handle's position was.
    file.Seek(0);
    file.Read(bytes.data(), bytes.size());
    return bytes;
}

bool EndsWith(const Text& text, const char* suffix) {
    const Text tail = path(suffix).native();
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void MakeFolder(const path& folder) {
    std::vector<path> missing;
    std::error_code error;
    // The walk goes up while a level is missing and stops at the root, whose parent is itself.
    for (path level = WithoutLastSeparator(folder); !level.empty() && !std::filesystem::exists(level, error);
         level = level.parent_path()) {
        missing.push_back(level);
        if (level == level.parent_path()) break;
    }
    if (missing.empty()) return;
    std::filesystem::create_directories(folder);
    // Flushes go from the highest new level downward: for a/b/c with only a present, missing is
    // a/b/c then a/b, so a is flushed first, then a/b.
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) fileio::FlushFolder(level->parent_path());
}

path PartialName(const path& fileName) {
    // Two random 32-bit values give the 16 random digits; a clock before 1970 is written as 0.
    std::random_device random;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    char tag[64];
    std::snprintf(tag, sizeof tag, "%s%016llx-%08x%08x%s", PartialMark,
                  static_cast<unsigned long long>(seconds < 0 ? 0 : seconds), random(), random(), PartialSuffix);
    path name = fileName;
    name += tag;
    return name;
}

std::optional<std::chrono::system_clock::time_point> PartialNameTime(const path& name) {
    const Text text = name.filename().native();
    if (!EndsWith(text, PartialSuffix)) return std::nullopt;
    // end is where the suffix starts; the digits are counted back from it.
    const std::size_t end = text.size() - path(PartialSuffix).native().size();
    const std::size_t mark = path(PartialMark).native().size();
    // "<name>.quirnel-<16 hex: time>-<16 hex>.partial"
    if (end >= mark + 33 && HasAt(text, end - 33 - mark, PartialMark) && text[end - 17] == '-' &&
        Hex16(text, end - 16))
        if (const auto seconds = Hex16(text, end - 33); seconds && *seconds < std::uint64_t{1} << 40)
            return std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
    // "<name>.<16 hex>.partial", as the program named them before.
    if (end >= 17 && text[end - 17] == '.' && Hex16(text, end - 16)) return std::chrono::system_clock::time_point();
    return std::nullopt;
}

void WriteNewFile(const path& file, std::span<const unsigned char> bytes) {
    fileio::File out = fileio::File::Create(file);
    // The file is flushed before it is closed, so its bytes are on disk before any later step
    // relies on them.
    out.Write(bytes.data(), bytes.size());
    out.Flush();
    out.Close();
}

void RemoveQuietly(const std::optional<path>& file) {
    // A missing or undeletable file is passed over; none does nothing.
    std::error_code ignored;
    if (file) std::filesystem::remove(*file, ignored);
}

}  // namespace backups
