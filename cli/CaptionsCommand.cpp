// captions: the twenty captions of a menu file.
#include "cli/CaptionText.h"
#include "cli/Command.h"
#include "cli/MenuCaptions.h"
#include "cli/Output.h"

namespace cli {

namespace {

// Loads the twenty captions with the chosen edition's profile and refuses a file that does not fit
// it. It then builds the whole output as plain lines or JSON, in the short or long form, and
// writes it once through Out.
int Captions(const Arguments& arguments) {
    const menutext::LanguageProfile& profile = EditionOption(arguments);
    const std::filesystem::path& file = arguments.files[0];
    const LoadedCaptions loaded = LoadCaptions(file, profile);
    // Captions of the other edition's file would be parts of other strings.
    if (!loaded.fit.Fits()) throw Refusal{NotOfTheEditionHint(file, profile, loaded.fit)};
    const bool json = arguments.Has("--json");
    std::string text;
    if (!arguments.Has("--long")) {
        if (json) {
            text = JsonCaptions(loaded.texts);
        } else {
            for (const std::string& caption : loaded.texts) text += PlainCaption(caption) + "\n";
        }
    } else {
        // Slots are shown from 1, while texts and the profile's places are indexed from 0, so slot
        // 1 uses index 0 of both.
        for (int slot = 1; slot <= menutext::SlotCount; ++slot) {
            const std::string& caption = loaded.texts[static_cast<std::size_t>(slot - 1)];
            const std::string limit = std::to_string(profile.places[static_cast<std::size_t>(slot - 1)].limit);
            // Slot 1 opens the array with "[" and every later object is prefixed with ","; the
            // closing bracket is added once the loop ends.
            if (json)
                text += std::string(slot == 1 ? "[" : ",") + "{\"slot\":" + std::to_string(slot) +
                        ",\"group\":" + JsonString(GroupOf(slot)) + ",\"limit\":" + limit +
                        ",\"text\":" + JsonString(Latin1ToUtf8(caption)) + "}";
            else
                text += std::to_string(slot) + "\t" + GroupOf(slot) + "\t" + limit + "\t" + PlainCaption(caption) + "\n";
        }
        if (json) text += "]\n";
    }
    Out(text);
    return 0;
}

}  // namespace

// Takes exactly one file, with --json and --long as flags and --edition as an option that takes a
// value.
extern const Command CaptionsCommand{
    "captions",
    "captions FILE --edition en|de [--long] [--json]",
    "      The twenty captions of slots 1 to 20 of a topmenu_plugin.rco, one a line. In the plain form a\n"
    "      control character is written as \\n, \\r, \\t or \\xNN and a backslash as \\\\; --json prints a\n"
    "      JSON array of twenty strings. --long gives each line the slot, its group, its limit and the\n"
    "      text, tab-separated; with --json, an array of objects {slot, group, limit, text}. A file that\n"
    "      is not one of the edition is refused.\n",
    "quirnel-cli captions topmenu_plugin.rco --edition en --long",
    1,
    {"--json", "--long"},
    {"--edition"},
    {},
    Captions,
};

}  // namespace cli
