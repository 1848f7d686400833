// One load of a menu file, as the window's load reads it, in a process of
// its own: LoadMenuFile under the English edition, each text copied as the
// window's edits take it, timed from the open to the last text or the
// refusal, and the process's peak memory at the end. tools/bench-menu-load.sh
// runs it on each of its files in turn and compares them. Prints one line:
// "loaded|refused <wall ms> <peak KiB>". With --make-real PATH or
// --make-endless PATH it writes the file to load instead: a synthetic menu
// file of the real size, or 64 MiB of one string that never ends.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "menutext/MenuFile.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

void MakeEndless(const std::filesystem::path& path) {
    // "A" as UTF-16LE, over and over: a unit of the menu's own range, no 0 unit.
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); i += 2) {
        block[i] = 'A';
        block[i + 1] = 0;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int mebibyte = 0; mebibyte < 64; ++mebibyte) out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--make-real") == 0) {
        WriteAll(argv[2], FullMenuFile(menutext::ProfileFor(menutext::Language::English)).bytes);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--make-endless") == 0) {
        MakeEndless(argv[2]);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MENU_FILE | --make-real PATH | --make-endless PATH\n", argv[0]);
        return 2;
    }
    const char* outcome = "loaded";
    std::vector<std::string> edits(menutext::SlotCount);
    const auto start = std::chrono::steady_clock::now();
    try {
        menutext::LoadMenuFile(argv[1], menutext::ProfileFor(menutext::Language::English),
                               [&](int slot, const std::string& text) { edits[slot - 1] = text; });
    } catch (const std::exception& error) {
        outcome = "refused";
        std::fprintf(stderr, "%s\n", error.what());
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %.3f %ld\n", outcome, wallMs, usage.ru_maxrss);
    return 0;
}
