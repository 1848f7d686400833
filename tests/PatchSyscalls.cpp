// A driver for tools/bench-patch-syscalls.sh: loads a synthetic English
// topmenu_plugin.rco in the folder it is given, then patches it several times
// in a row, each patch expecting what the one before left. Each patch is
// marked on the standard error ("patch begins", "patch ends"), so that a
// trace of the system calls can be cut into patches.
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "menutext/MenuFile.h"
#include "support/TestSupport.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER PATCHES\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int patches = std::stoi(argv[2]);
    const auto& english = menutext::ProfileFor(menutext::Language::English);
    const auto menu = folder / "topmenu_plugin.rco";
    testsupport::WriteAll(menu, testsupport::FullMenuFile(english).bytes);
    menutext::MenuSnapshot strings = menutext::LoadMenuFile(menu, english, [](int, const std::string&) {}).strings;
    std::array<std::string, 20> texts = testsupport::EditedTexts();
    for (int patch = 0; patch < patches; ++patch) {
        texts[0] = std::to_string(patch);  // every patch changes the file, and keeps a copy of it
        // Unbuffered writes of their own, which the trace shows in place.
        ::write(STDERR_FILENO, "patch begins\n", 13);
        strings = menutext::PatchMenuFile(menu, english, texts, testsupport::LimitsOf(english), strings,
                                          folder / "Backups");
        ::write(STDERR_FILENO, "patch ends\n", 11);
    }
    return 0;
}
