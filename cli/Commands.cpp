/*
 * Dispatches quirnel-cli commands. The command table lists every command in help order. Run picks
 * one by the first argument, answers help and --version itself, and otherwise parses the arguments
 * against that command's declared options and runs it. An exception from parsing or running
 * reaches ReportError, which prints the message and chooses the exit status. The help texts are
 * assembled from each command's synopsis, description and examples.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/ErrorStatus.h"
#include "cli/Output.h"

#ifndef QUIRNEL_VERSION
// A build that defines no version reports "unknown".
#define QUIRNEL_VERSION "unknown"
#endif

namespace cli {

// The commands, each in a file of its own, in the order --help lists them.
extern const Command CaptionsCommand, PatchCommand, ExtractCommand, InsertCommand, BackupsCommand, RestoreCommand,
    InfoCommand;
// This order is both the order --help lists the commands in and the order Named searches them in;
// a command absent here cannot be run by its name.
const Command* const CommandTable[] = {
    &CaptionsCommand, &PatchCommand, &ExtractCommand, &InsertCommand, &BackupsCommand, &RestoreCommand, &InfoCommand,
};

namespace {

constexpr const char* Introduction =
    "Usage: quirnel-cli COMMAND ARGUMENTS...\n"
    "Edits the menu captions and the start-up sound of a handheld console's resource files, as the window does.\n"
    "\n"
    "Commands:\n";

constexpr const char* Closing =
    "  --help, -h  this text; quirnel-cli COMMAND --help tells one command's use, with an example\n"
    "  --version   the version\n"
    "\n"
    "An option's value follows it or an equals sign: --edition en or --edition=en.\n"
    "Where the window would ask a question whose answer is No unless chosen otherwise (a file that is not\n"
    "as expected, another edition, a copy from another folder), the command refuses; --yes answers Yes.\n"
    "\n"
    "Exit status: 0 done; 1 refused, nothing written; 2 a usage error; 3 a failed file operation, or output\n"
    "that could not be written (the last line of the action's account is then repeated on the standard error).\n";

// A command's examples, one a line, each after indent.
std::vector<std::string> Examples(const Command& command) {
    // Splits on newlines. The <= lets a last line without a newline be taken, so "a\nb" gives "a"
    // and "b"; a text ending in a newline gives an empty last example.
    std::vector<std::string> examples;
    const std::string text = command.example;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        examples.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return examples;
}

// Lists each command's synopsis and description, then the closing text, then every example of
// every command, each on its own line.
std::string Help() {
    std::string text = Introduction;
    for (const Command* command : CommandTable)
        text += std::string("  ") + command->synopsis + "\n" + command->description;
    text += Closing;
    // A line each, apart, so that the manual page made from this keeps them apart.
    text += "\nExamples:";
    for (const Command* command : CommandTable)
        for (const std::string& example : Examples(*command)) text += "\n  " + example + "\n";
    return text;
}

std::string CommandHelp(const Command& command) {
    const std::vector<std::string> examples = Examples(command);
    // The heading is "Example:" or "Examples:" depending on how many lines the command's example
    // text has.
    std::string text = std::string("Usage: quirnel-cli ") + command.synopsis + "\n" + command.description +
                       (examples.size() > 1 ? "\nExamples:\n" : "\nExample:\n");
    for (const std::string& example : examples) text += "  " + example + "\n";
    return text;
}

const Command* Named(const std::string& name) {
    for (const Command* command : CommandTable)
        if (name == command->name) return command;
    return nullptr;
}

}  // namespace

int Run(const std::vector<std::filesystem::path>& args) {
    // The command is looked up before the try so that ReportError can name it in the usage line
    // even when parsing fails; it is null for no arguments or an unknown name.
    const Command* command = args.empty() ? nullptr : Named(Text(args[0]));
    try {
        // Help is answered before the missing- and unknown-command checks; with no command found,
        // it prints the general help.
        if (AsksForHelp(args, command)) {
            Out(command ? CommandHelp(*command) : Help());
            return Done;
        }
        if (args.empty()) throw UsageFault{"a command is missing"};
        if (!command) {
            // --version counts only when it stands alone, so "--version x" is reported as an
            // unknown command.
            if (Text(args[0]) == "--version" && args.size() == 1) {
                Out(std::string("quirnel-cli ") + QUIRNEL_VERSION + "\n");
                return Done;
            }
            throw UsageFault{"unknown command " + Text(args[0])};
        }
        return command->run(Parse(args, *command));
    } catch (...) {
        return ReportError(std::current_exception(), command);
    }
}

}  // namespace cli
