// libFuzzer target: what a backup holds, told for any bytes kept under each
// name the backups list knows, and what a copy's record says. The first byte
// picks the name (topmenu_plugin.rco, opening_plugin.rco or ColdBoot.vag), or
// the record: the rest is the copy, or the record beside a copy. Ends in
// words for each, or in a listing that takes the record or passes it over,
// with every file closed.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "backupinfo/BackupInfo.h"
#include "backups/Backups.h"
#include "fileio/File.h"

namespace {

const std::filesystem::path& CopyFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path shm = "/dev/shm";
        const auto folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        return folder / ("quirnel-fuzz-backup-" + std::to_string(getpid()));
    }();
    return file;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] % 4 == 3) {
        static const std::filesystem::path folder = [] {
            std::filesystem::path made = CopyFile();
            made += "-folder";
            std::filesystem::create_directories(made);
            return made;
        }();
        const auto copy = folder / "topmenu_plugin.rco 2026-01-02 03-04-05.rco";
        std::ofstream(copy, std::ios::binary | std::ios::trunc).write("abc", 3);
        {
            std::ofstream out(backups::RecordPath(copy), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        }
        const auto listed = backups::ListBackups(folder, "topmenu_plugin.rco");
        Check(listed.size() == 1);
        Check(!listed[0].record || listed[0].record->size == 3);
        Check(fileio::OpenFileCount() == 0);
        return 0;
    }
    const char* names[] = {"topmenu_plugin.rco", "opening_plugin.rco", "ColdBoot.vag"};
    const char* name = names[data[0] % 3];
    {
        std::ofstream out(CopyFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    try {
        Check(!backupinfo::DescribeBackup(CopyFile(), name).empty());
    } catch (const fileio::FileError& error) {
        Check(error.kind() == fileio::ErrorKind::Read || error.kind() == fileio::ErrorKind::Open);
    }
    Check(fileio::OpenFileCount() == 0);
    return 0;
}
