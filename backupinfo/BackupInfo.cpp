/*
 * Sorts a backup by the name of the file it copies and describes its contents in one sentence:
 * menu files by which editions' texts fill their places, opening files by the startup-sound check,
 * and VAG files by their header. Names are compared in ASCII lower case. DescribeBackup refuses a
 * file larger than backups::LargestFile before reading it, while MenuEditionsOf reads the copy
 * without that check.
 */
#include "backupinfo/BackupInfo.h"

#include <algorithm>
#include <vector>

#include "backups/Backups.h"
#include "fileio/File.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagHeader.h"

namespace backupinfo {
namespace {

// The name in ASCII lower case: Windows' names ignore case, and so does this.
std::filesystem::path::string_type Lower(const std::filesystem::path& name) {
    std::filesystem::path::string_type text = name.native();
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<std::filesystem::path::value_type>(c - 'A' + 'a');
    return text;
}

bool Named(const std::filesystem::path& fileName, const char* name) {
    // Only the last part of the path counts, and name must already be in lower case.
    return Lower(fileName.filename()) == std::filesystem::path(name).native();
}

std::vector<menutext::Language> EditionsFitting(const std::vector<unsigned char>& bytes) {
    std::vector<menutext::Language> editions;
    // Only English and German are tried, and in this order, so with one fitting edition
    // editions[0] below names it.
    for (menutext::Language language : {menutext::Language::English, menutext::Language::German})
        if (menutext::EditionFits(bytes, menutext::ProfileFor(language))) editions.push_back(language);
    return editions;
}

std::vector<unsigned char> ReadCopy(const std::filesystem::path& backupFile) {
    fileio::File file = fileio::File::Open(backupFile, fileio::OpenMode::Read);
    std::vector<unsigned char> bytes = backups::ReadForBackup(file);
    file.Close();
    return bytes;
}

std::string DescribeMenu(const std::vector<unsigned char>& bytes) {
    std::vector<std::string> editions;
    for (menutext::Language language : EditionsFitting(bytes))
        editions.push_back(language == menutext::Language::English ? "English" : "German");
    // Three outcomes: no edition fits, both fit, or exactly one does.
    if (editions.empty()) return "a menu file of neither edition: no edition's texts fill their places";
    if (editions.size() == 2) return "a menu file whose texts fill the places of both editions";
    return "a menu file of the " + editions[0] + " edition";
}

std::string DescribeOpening(const std::vector<unsigned char>& bytes) {
    const std::string found = startsound::Describe(startsound::CheckOpening(bytes));
    // An empty description from the check means it found nothing amiss.
    return found.empty() ? "an opening_plugin.rco as expected, with a VAG sound in both copies"
                         : "not an opening_plugin.rco as expected: " + found;
}

std::string DescribeVag(const std::vector<unsigned char>& bytes) {
    // The header slice is capped at the file's size, so a file shorter than a header passes all
    // its bytes and WhyNotAVag still gets the real size.
    const std::size_t start = std::min<std::size_t>(bytes.size(), vagcodec::HeaderSize);
    const std::string why = startsound::WhyNotAVag(bytes.size(), std::span(bytes.data(), start));
    return why.empty() ? "a VAG sound" : "not a VAG sound: " + why;
}

}  // namespace

FileKind KindOfFile(const std::filesystem::path& fileName) {
    if (Named(fileName, "topmenu_plugin.rco")) return FileKind::MenuFile;
    if (Named(fileName, "opening_plugin.rco")) return FileKind::OpeningFile;
    if (Lower(fileName.extension()) == std::filesystem::path(".vag").native()) return FileKind::VagFile;
    return FileKind::Other;
}

std::string DescribeBackup(const std::filesystem::path& backupFile, const std::filesystem::path& fileName) {
    const FileKind kind = KindOfFile(fileName);
    // A file of no known kind gets an empty description, and its backup is never opened.
    if (kind == FileKind::Other) return "";
    fileio::File file = fileio::File::Open(backupFile, fileio::OpenMode::Read);
    // The size is checked before any byte is read, so an oversized file is never loaded.
    if (const std::uint64_t size = file.Size(); size > backups::LargestFile)
        return "it has " + std::to_string(size) + " bytes, more than any backup";
    const std::vector<unsigned char> bytes = backups::ReadForBackup(file);
    file.Close();
    return kind == FileKind::MenuFile      ? DescribeMenu(bytes)
           : kind == FileKind::OpeningFile ? DescribeOpening(bytes)
                                           : DescribeVag(bytes);
}

std::vector<menutext::Language> MenuEditionsOf(const std::filesystem::path& backupFile) {
    return EditionsFitting(ReadCopy(backupFile));
}

}  // namespace backupinfo
