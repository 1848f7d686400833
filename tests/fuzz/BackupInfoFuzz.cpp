// libFuzzer target: what a backup holds, told for any bytes kept under each
// name the backups list knows. The first byte picks the name
// (topmenu_plugin.rco, opening_plugin.rco or ColdBoot.vag), the rest is the
// copy. Ends in words for each, with the copy closed.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "backupinfo/BackupInfo.h"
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
