// patch: writes captions into a menu file, as the window's "Patch File".
#include <algorithm>
#include <cstdio>
#include <map>

#include "backups/BackupsFolder.h"
#include "cli/CaptionText.h"
#include "cli/Command.h"
#include "cli/MenuCaptions.h"
#include "cli/Output.h"
#include "fileio/File.h"
#include "menutext/EditionWording.h"

namespace cli {

namespace {

// The largest --from file: twenty lines of the longest captions, each
// character written as \xNN, with room to spare.
constexpr std::uintmax_t LargestTextFile = 64 * 1024;

// The twenty lines of a --from file; a Refusal when it is no such file.
std::array<std::string, menutext::SlotCount> ReadTextFile(const std::filesystem::path& path) {
    // One byte more than the limit is read. A result longer than `LargestTextFile` therefore
    // proves the file too large without reading all of it.
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    std::string bytes(LargestTextFile + 1, '\0');
    bytes.resize(file.ReadUpTo(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
    file.Close();
    if (bytes.size() > LargestTextFile)
        throw Refusal{"Nothing was written: " + fileio::Quoted(path) + " is no file of captions: it has more than " +
                      std::to_string(LargestTextFile) + " bytes."};
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);  // a BOM some editors add
    std::vector<std::string> lines;
    // Lines split on `\n` with any `\r` dropped, so CRLF files read the same. A final newline adds
    // no empty line: "a\nb\n" gives two lines, and an empty file gives none.
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() != menutext::SlotCount)
        throw Refusal{"Nothing was written: " + fileio::Quoted(path) + " has " + std::to_string(lines.size()) +
                      " lines, not twenty: one for each slot."};
    std::array<std::string, menutext::SlotCount> texts;
    std::copy(lines.begin(), lines.end(), texts.begin());
    return texts;
}

// A caption given in the plain form as the file's characters, its notes said.
std::string CaptionOf(const std::string& text, const std::string& where) {
    // `outside` holds the first character that Latin-1 cannot hold, and `outsideAt` its position.
    // The refusal names both.
    const CaptionInput input = ReadCaption(text, true);
    if (input.outside) {
        char code[16];
        // The code point is printed with at least four hex digits, so 0x100 reads "U+0100".
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(input.outside));
        throw Refusal{"Nothing was written: " + where + ", character " + std::to_string(input.outsideAt) + ": '" +
                      Utf8Of(input.outside) + "' (" + code + ") is outside ISO 8859-1, which the menu cannot show."};
    }
    if (!input.error.empty()) throw Refusal{"Nothing was written: the text of " + where + " " + input.error + "."};
    const std::string notes = CaptionNotes(input);
    // Notes are only shown, not refused. `where` gets a capital first letter: "slot 4" starts
    // "Slot 4: ".
    if (!notes.empty()) Err(std::string(1, static_cast<char>(where[0] - 'a' + 'A')) + where.substr(1) + ": " + notes + "\n");
    return input.latin1;
}

// OLD=NEW of --replace, or N=TEXT of --slot: the text before and after the first "=".
std::pair<std::string, std::string> Split(const std::string& text, const std::string& option, const char* form) {
    // Only the first "=" splits. "a=b=c" gives "a" and "b=c", so NEW may contain "=" but OLD may
    // not.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) throw UsageFault{option + " takes " + form + ", not " + text};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

int SlotNumber(const std::string& number, const std::string& given) {
    // At most two digits keeps `std::stoi` from throwing. "05" is slot 5, while "007", "21" or "x"
    // are refused with the whole argument quoted.
    const bool digits = !number.empty() && number.size() <= 2 &&
                        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int slot = digits ? std::stoi(number) : 0;
    if (slot < 1 || slot > menutext::SlotCount) throw UsageFault{"--slot takes N=TEXT with N from 1 to 20, not " + given};
    return slot;
}

std::string CaptionList(const std::array<std::string, menutext::SlotCount>& texts) {
    std::string list;
    for (int n = 0; n < menutext::SlotCount; ++n)
        list += (n == 0 ? "" : ", ") + std::to_string(n + 1) + " \"" + PlainCaption(texts[static_cast<std::size_t>(n)]) + "\"";
    return list;
}

int Patch(const Arguments& arguments) {
    // The edition is checked first, so a missing `--edition` is a usage fault before any file is
    // read.
    const menutext::LanguageProfile& profile = EditionOption(arguments);
    const std::filesystem::path& file = arguments.files[0];

    // What replaces which slot, all checked before the menu file is read.
    std::map<int, std::string> given;  // slot -> the file's characters
    // `--from` fills all twenty slots first. `--slot` values assigned later in `given` replace its
    // lines for their slots.
    if (const std::optional<std::filesystem::path> from = arguments.One("--from")) {
        const std::array<std::string, menutext::SlotCount> lines = ReadTextFile(*from);
        for (int n = 0; n < menutext::SlotCount; ++n)
            given[n + 1] = CaptionOf(lines[static_cast<std::size_t>(n)], "slot " + std::to_string(n + 1));
    }
    std::vector<std::pair<std::string, std::string>> replaced;  // OLD, NEW as the file's characters
    for (const std::filesystem::path& value : arguments.All("--replace")) {
        const auto [before, after] = Split(Text(value), "--replace", "OLD=NEW");
        // Both sides are checked and converted to the file's characters, so they compare directly
        // with the loaded texts.
        replaced.emplace_back(CaptionOf(before, "the caption to replace"), CaptionOf(after, "the new caption"));
    }
    for (const std::filesystem::path& value : arguments.All("--slot")) {
        const auto [number, text] = Split(Text(value), "--slot", "N=TEXT with N from 1 to 20");
        // `given` keeps one caption per slot: when `--slot` names the same slot twice, the later
        // one wins.
        const int slot = SlotNumber(number, Text(value));
        given[slot] = CaptionOf(text, "slot " + std::to_string(slot));
    }

    // Every caption was checked before this point, so a bad option fails without touching the menu
    // file.
    const LoadedCaptions loaded = LoadCaptions(file, profile);
    // A file that is not of the edition is only patched with `--yes`, since all twenty places are
    // written over.
    if (!loaded.fit.Fits() && !arguments.Has("--yes"))
        throw Refusal{NotOfTheEditionHint(file, profile, loaded.fit) + " A patch writes all twenty texts at the " +
                      menutext::EditionName(profile) + " edition's places, over what is there.\n" +
                      "Patch it all the same? (--yes answers Yes)"};
    std::array<std::string, menutext::SlotCount> texts = loaded.texts;
    // --replace goes by the captions the file has; --slot and --from win.
    for (const auto& [before, after] : replaced) {
        bool found = false;
        // The comparison uses the file's captions (`loaded.texts`), not `texts`, so replacements
        // do not chain. With `--replace A=B --replace B=C`, an "A" slot ends as "B", not "C".
        for (std::size_t n = 0; n < texts.size(); ++n)
            if (loaded.texts[n] == before) texts[n] = after, found = true;
        // Each `--replace` must match at least one slot, or the whole patch is refused with the
        // file's captions listed.
        if (!found)
            throw Refusal{"Nothing was written: no caption of " + fileio::Quoted(file) + " is \"" + PlainCaption(before) +
                          "\". Its captions: " + CaptionList(loaded.texts) + "."};
    }
    // `given` is applied last, so `--slot` and `--from` override any `--replace` on the same slot.
    for (const auto& [slot, caption] : given) texts[static_cast<std::size_t>(slot - 1)] = caption;
    std::array<int, menutext::SlotCount> limits;
    // Each slot's limit comes from the edition's places, the same limits `LoadCaptions` cut the
    // texts to.
    for (int n = 0; n < menutext::SlotCount; ++n) limits[n] = profile.places[static_cast<std::size_t>(n)].limit;
    menutext::PatchMenuFile(file, profile, texts, limits, loaded.strings, backups::BackupsFolder());
    // Reached only when `PatchMenuFile` returned without throwing.
    Say(fileio::DisplayPath(file) + " patched!");
    return 0;
}

}  // namespace

extern const Command PatchCommand{
    "patch",
    "patch FILE --edition en|de [--from TEXTFILE] [--replace OLD=NEW]... [--slot N=TEXT]... [--yes]",
    "      Writes the captions: --from takes twenty lines in the plain form (what captions prints);\n"
    "      --replace gives NEW to every slot whose caption is OLD now (refused when none is); each --slot\n"
    "      then sets one slot (1 to 20). The other slots keep the file's text.\n",
    "quirnel-cli patch topmenu_plugin.rco --edition en --replace Settings=Options --slot 4=Games",
    1,
    {"--yes"},
    {"--edition", "--from"},
    {"--slot", "--replace"},
    Patch,
};

}  // namespace cli
