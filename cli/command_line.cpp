#include "cli/command_line.h"

#include <getopt.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

const OptionSpec optionTable[] = {
    {"parts", 'n', "N", true, false, false, "split into N parts"},
    {"size", 's', "KB", true, false, false, "split into parts of KB kilobytes (1024 bytes)"},
    {"directory", 'C', "DIR", true, true, false, "write the parts, or the merged file, into DIR"},
    {"recovery", 'r', "N", true, false, false, "also write PAR2 data that rebuilds N lost files (1-100)"},
    {"quiet", 'q', nullptr, true, true, true, "print no summary line and no progress"},
    {"help", 'h', nullptr, true, true, true, "show this help (after a command: its own)"},
    {"version", 'V', nullptr, true, true, true, "show the version"},
};

// The option whose short name is `shortName`, or nullptr for a letter that names none.
const OptionSpec* optionWithShortName(int shortName)
{
    for (const OptionSpec& option : optionTable) {
        if (option.shortName == shortName)
            return &option;
    }
    return nullptr;
}

// getopt's short option string: a leading ':' so that it reports rather than prints, and
// each option that takes a value followed by ':'.
std::string shortOptionString()
{
    std::string text = ":";
    for (const OptionSpec& option : optionTable) {
        text += option.shortName;
        if (option.valueName != nullptr)
            text += ':';
    }
    return text;
}

// getopt_long's table of long options, ended by an empty row; each returns its short name.
std::vector<option> longOptionTable()
{
    std::vector<option> options;
    for (const OptionSpec& option : optionTable)
        options.push_back({option.longName, option.valueName != nullptr ? required_argument : no_argument, nullptr,
                           option.shortName});
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// What glibc says of an unknown or ambiguous long option: `element` is the word as typed.
std::string longOptionNameError(const std::string& element)
{
    const std::string name = element.substr(2, element.find('=') - 2);
    std::string candidates;
    int matches = 0;
    for (const OptionSpec& option : optionTable) {
        if (std::strncmp(option.longName, name.c_str(), name.size()) == 0) {
            candidates += std::string(" '--") + option.longName + "'";
            ++matches;
        }
    }
    if (matches > 1)
        return "option '" + element + "' is ambiguous; possibilities:" + candidates;
    return "unrecognized option '" + element + "'";
}

// The error getopt_long reported, in glibc's words, worked out from the option it names
// and the word it stopped at, so that the words are the same whichever C library parsed.
// An unknown long option names none; a short one names its letter, and then `element` may
// be an earlier word, as a cluster such as -qx is still being read.
std::string parseErrorText(const std::string& element, int optionCharacter)
{
    if (optionCharacter == 0)
        return longOptionNameError(element);
    const OptionSpec* option = optionWithShortName(optionCharacter);
    if (option == nullptr)
        return std::string("invalid option -- '") + static_cast<char>(optionCharacter) + "'";
    // A known option fails only once its word has been read whole: that word is `element`.
    if (element.rfind("--", 0) != 0)
        return std::string("option requires an argument -- '") + option->shortName + "'";
    if (option->valueName == nullptr)
        return std::string("option '--") + option->longName + "' doesn't allow an argument";
    return std::string("option '--") + option->longName + "' requires an argument";
}

// The command that `name` names, or Command::None.
Command commandNamed(const std::string& name)
{
    for (const Command command : {Command::Split, Command::Merge, Command::Verify, Command::Repair}) {
        if (name == commandName(command))
            return command;
    }
    return Command::None;
}

// Takes one recognised option into `line`.
void takeOption(CommandLine& line, int shortName, const char* value)
{
    switch (shortName) {
    case 'n':
    case 's':
        (shortName == 'n' ? line.partsGiven : line.sizeGiven) = true;
        line.value = value;
        break;
    case 'r':
        line.recoveryGiven = true;
        line.recovery = value;
        break;
    case 'C':
        line.directoryGiven = true;
        line.outputFolder = value;
        break;
    case 'q':
        line.quiet = true;
        break;
    case 'h':
        line.help = true;
        break;
    case 'V':
        line.version = true;
        break;
    }
}

// The complaint about the first option given that the command does not take.
std::string optionsOutsideCommand(const CommandLine& line)
{
    const std::pair<bool, char> given[] = {
        {line.partsGiven, 'n'}, {line.sizeGiven, 's'}, {line.directoryGiven, 'C'}, {line.recoveryGiven, 'r'}};
    for (const auto& [isGiven, shortName] : given) {
        const OptionSpec& option = *optionWithShortName(shortName);
        if (isGiven && !optionBelongsTo(option, line.command))
            return std::string("option '--") + option.longName + "' does not go with " + commandName(line.command);
    }
    return {};
}

// Checks the words that are no options: a command, one FILE, nothing more.
std::string takeOperands(CommandLine& line, const std::vector<std::string>& operands)
{
    if (operands.empty())
        return "missing command";
    line.command = commandNamed(operands[0]);
    if (line.command == Command::None)
        return "unknown command '" + operands[0] + "'";
    if (operands.size() < 2)
        return "missing FILE after '" + operands[0] + "'";
    if (operands.size() > 2)
        return "extra argument '" + operands[2] + "'";
    line.file = operands[1];
    if (std::string wrong = optionsOutsideCommand(line); !wrong.empty())
        return wrong;
    if (line.command == Command::Split && line.partsGiven && line.sizeGiven)
        return "split takes --parts N or --size KB, not both";
    if (line.command == Command::Split && !line.partsGiven && !line.sizeGiven)
        return "split needs --parts N or --size KB";
    return {};
}

}  // namespace

std::span<const OptionSpec> optionSpecs()
{
    return optionTable;
}

bool optionBelongsTo(const OptionSpec& option, Command command)
{
    switch (command) {
    case Command::Split:
        return option.forSplit;
    case Command::Merge:
        return option.forMerge;
    case Command::Verify:
    case Command::Repair:  // works in the set's folder, as verify reads it: no -C
        return option.forVerify;
    case Command::None:
        break;
    }
    return false;
}

const char* commandName(Command command)
{
    switch (command) {
    case Command::Split:
        return "split";
    case Command::Merge:
        return "merge";
    case Command::Verify:
        return "verify";
    case Command::Repair:
        return "repair";
    case Command::None:
        break;
    }
    return nullptr;
}

CommandLine parseCommandLine(int argc, char** argv)
{
    CommandLine line;
    const std::string shortOptions = shortOptionString();
    const std::vector<option> longOptions = longOptionTable();
    opterr = 0;
    optind = 0;  // a fresh scan, also when this is not the first in the process
    int shortName;
    while ((shortName = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr)) != -1) {
        if (shortName == '?' || shortName == ':') {
            if (line.error.empty())
                line.error = parseErrorText(argv[optind - 1], optopt);
            continue;
        }
        takeOption(line, shortName, optarg);
    }
    const std::vector<std::string> operands(argv + optind, argv + argc);
    const std::string operandError = takeOperands(line, operands);
    if (line.error.empty())
        line.error = operandError;
    if (line.help && operands.size() > 0)
        line.command = commandNamed(operands[0]);
    return line;
}
