#pragma once
#include <span>
#include <string>

// The command line of quorvanteline-cli, read as GNU tools read theirs: options anywhere,
// short and long forms, `--opt=value` and `--opt value`, `--` ends the options.

enum class Command { None, Split, Merge, Verify, Repair };

// One option: both its names, the name of its value (nullptr when it takes none), the
// commands it belongs to and what it does, for the parser and the help alike.
struct OptionSpec {
    const char* longName;
    char shortName;
    const char* valueName;
    bool forSplit;
    bool forMerge;
    bool forVerify;
    const char* description;
};

// Every option, in the order the help lists them.
std::span<const OptionSpec> optionSpecs();

// True when `command` takes the option; Command::None takes none.
bool optionBelongsTo(const OptionSpec& option, Command command);

// A command's name as typed; nullptr for Command::None.
const char* commandName(Command command);

struct CommandLine {
    Command command = Command::None;
    std::string file;
    bool partsGiven = false;   // -n N
    bool sizeGiven = false;    // -s KB
    std::string value;         // N or KB as typed, the last one given
    std::string outputFolder;  // -C DIR; empty: beside the input or the set
    bool directoryGiven = false;
    bool recoveryGiven = false;  // -r N
    std::string recovery;        // N as typed
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::string error;  // what is wrong with the line, in glibc's words where it has them
};

// Reads argv (argc entries, the program's name first). getopt_long may reorder argv.
// `help` and `version` win over any error; otherwise a non-empty `error` says what is
// wrong and nothing else is to be trusted.
CommandLine parseCommandLine(int argc, char** argv);
