// The floor of quirnel-cli's benchmark: the core calls that "captions" and
// "patch" make, in a bare program with no argument parsing, messages or
// escapes, so that what quirnel-cli takes beyond it is its own.
//   cli-bench-floor captions FILE            (the English edition)
//   cli-bench-floor patch FILE TEXT FOLDER   (slot 1 := TEXT; FOLDER: the backups)
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"

namespace {

struct Loaded {
    menutext::MenuLoad load;
    std::array<std::string, menutext::SlotCount> texts;
};

Loaded Load(const char* file, const menutext::LanguageProfile& profile) {
    Loaded loaded;
    loaded.load = menutext::LoadMenuFile(file, profile, [&](int slot, const std::string& text) {
        std::string shown = text;
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        loaded.texts[static_cast<std::size_t>(slot - 1)] = shown;
    });
    return loaded;
}

}  // namespace

int main(int argc, char** argv) {
    const menutext::LanguageProfile& profile = menutext::ProfileFor(menutext::Language::English);
    if (argc == 3 && std::strcmp(argv[1], "captions") == 0) {
        const Loaded loaded = Load(argv[2], profile);
        std::string text;
        for (const std::string& caption : loaded.texts) text += caption + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 3;
    }
    if (argc == 5 && std::strcmp(argv[1], "patch") == 0) {
        Loaded loaded = Load(argv[2], profile);
        loaded.texts[0] = argv[3];
        std::array<int, menutext::SlotCount> limits;
        for (int n = 0; n < menutext::SlotCount; ++n) limits[n] = profile.places[static_cast<std::size_t>(n)].limit;
        menutext::PatchMenuFile(argv[2], profile, loaded.texts, limits, loaded.load.strings, argv[4]);
        return 0;
    }
    std::fputs("usage: cli-bench-floor captions FILE | patch FILE TEXT FOLDER\n", stderr);
    return 2;
}
