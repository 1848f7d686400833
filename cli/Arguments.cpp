/*
 * Splits a command's arguments into files and options by the Command's lists. Flags take no value,
 * optional options may take one, and valued and repeated options need one. Parse checks each
 * argument against these lists in that order. It throws UsageFault on repeats, missing values,
 * unknown options and a wrong file count. AsksForHelp skips values by the same rules, so "-h"
 * given as a valued option's value is not a help request.
 */
#include "cli/Arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cli/Command.h"

namespace cli {

namespace {

bool Among(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// With no command, no option takes a value.
bool TakesValue(const Command* command, const std::string& name) {
    return command && (Among(command->valued, name) || Among(command->repeated, name));
}

// A finite number, whole: what an optional value may be when it follows as
// an argument of its own, so that a file name after the option stays one.
bool IsNumber(const std::string& text) {
    // The whole text must parse. Infinity and NaN are refused, so a file named "inf" stays a file,
    // and a leading "+" is not accepted by from_chars.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The next argument is the optional option's value.
bool TakesNext(const Command* command, const std::string& name, const std::vector<std::filesystem::path>& args,
               std::size_t next) {
    return command && Among(command->optional, name) && next < args.size() && IsNumber(Text(args[next]));
}

}  // namespace

std::string Text(const std::filesystem::path& arg) {
    // The UTF-8 bytes are copied unchanged, so byte indices in the result match the path's
    // u8string.
    const std::u8string text = arg.u8string();
    return std::string(text.begin(), text.end());
}

std::optional<std::filesystem::path> Arguments::One(const std::string& name) const {
    const auto found = options.find(name);
    if (found == options.end() || found->second.empty()) return std::nullopt;
    // Parse refuses duplicates of every other kind, so this fires only for repeated options.
    if (found->second.size() > 1) throw UsageFault{name + " is given more than once"};
    return found->second.front();
}

std::vector<std::filesystem::path> Arguments::All(const std::string& name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::vector<std::filesystem::path>{} : found->second;
}

bool AsksForHelp(const std::vector<std::filesystem::path>& args, const Command* command) {
    // args[0] is the command's name when one is named. Otherwise every argument is scanned.
    for (std::size_t i = command ? 1 : 0; i < args.size(); ++i) {
        const std::string arg = Text(args[i]);
        if (arg == "-h" || arg == "--help") return true;
        if (TakesValue(command, arg) || TakesNext(command, arg, args, i + 1)) ++i;  // its value, whatever it says
    }
    return false;
}

Arguments Parse(const std::vector<std::filesystem::path>& args, const Command& command) {
    Arguments parsed;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = Text(args[i]);
        std::optional<std::filesystem::path> value;
        const std::size_t equals = arg.find('=');
        // Only long options split at "=". "-x=1" stays whole and reaches the unknown-option check.
        // The split index is valid in the u8string because Text copied its bytes.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = std::filesystem::path(std::u8string(args[i].u8string().substr(equals + 1)));
            arg.resize(equals);
        }
        if (Among(command.flags, arg)) {
            if (value) throw UsageFault{arg + " takes no value"};
            if (parsed.Has(arg)) throw UsageFault{arg + " is given more than once"};
            // operator[] creates the empty entry that makes Has true.
            parsed.options[arg];
        } else if (Among(command.optional, arg)) {
            if (parsed.Has(arg)) throw UsageFault{arg + " is given more than once"};
            // A value after "=" wins. Otherwise the next argument is taken only when numeric, so
            // "--slot 3 a" takes 3 while "--slot a" leaves a as a file.
            if (!value && TakesNext(&command, arg, args, i + 1)) value = args[++i];
            parsed.options[arg];
            if (value) parsed.options[arg].push_back(*value);
        } else if (TakesValue(&command, arg)) {
            if (!value) {
                // The next argument is taken whatever it says, even when it begins with "-".
                if (i + 1 >= args.size()) throw UsageFault{arg + " needs a value"};
                value = args[++i];
            }
            if (parsed.Has(arg) && !Among(command.repeated, arg)) throw UsageFault{arg + " is given more than once"};
            parsed.options[arg].push_back(*value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageFault{"unknown option " + arg};
        } else {
            parsed.files.push_back(args[i]);
        }
    }
    if (parsed.files.size() < command.files) throw UsageFault{"a file is missing"};
    // For example, with command.files of 1 and files a and b, the message names b.
    if (parsed.files.size() > command.files)
        throw UsageFault{"one file too many: " + Text(parsed.files[command.files])};
    return parsed;
}

}  // namespace cli
