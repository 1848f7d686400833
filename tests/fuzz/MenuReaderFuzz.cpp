// libFuzzer target: any file content, loaded with either profile, ends in
// twenty texts delivered in slot order or in a read error after some of them,
// with the file closed either way.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fileio/File.h"
#include "menutext/MenuFile.h"

namespace {

const std::filesystem::path& InputFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path shm = "/dev/shm";
        const auto folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        return folder / ("quirnel-fuzz-" + std::to_string(getpid()) + ".rco");
    }();
    return file;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (auto language : {menutext::Language::English, menutext::Language::German}) {
        int next = 1;
        try {
            menutext::LoadMenuFile(InputFile(), menutext::ProfileFor(language),
                                   [&](int slot, const std::string& text) {
                                       Check(slot == next++);
                                       Check(text.find('\0') == std::string::npos);
                                   });
            Check(next == 21);
        } catch (const fileio::FileError& error) {
            Check(error.kind() == fileio::ErrorKind::Read);
            Check(next <= 20);
        }
        Check(fileio::OpenFileCount() == 0);
    }
    return 0;
}
