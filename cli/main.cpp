// quorvanteline-cli: splits a file into a part set and merges a part set back, with the
// same checks and messages as the window program.

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/help.h"
#include "cli/messages.h"
#include "common/platform.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int usageError(const std::string& what)
{
    printUsageError(what);
    return exitUsage;
}

int showHelp()
{
    std::fputs(helpText().c_str(), stdout);
    return exitSuccess;
}

int showVersion()
{
    std::printf("%s %s\n", programName, QV_VERSION);
    return exitSuccess;
}

bool isOption(const std::string& argument)
{
    return !argument.empty() && argument[0] == '-';
}

// split FILE --parts N | --size KB; `arguments` starts with "split" and FILE.
int splitCommand(const std::vector<std::string>& arguments)
{
    if (arguments.size() < 3)
        return usageError("split needs --parts N or --size KB after FILE");
    const std::string& option = arguments[2];
    if (option != "--parts" && option != "--size") {
        if (isOption(option))
            return usageError("unrecognized option '" + option + "'");
        return usageError("split needs --parts N or --size KB after FILE, not '" + option + "'");
    }
    if (arguments.size() < 4)
        return usageError("option '" + option + "' needs a value");
    if (arguments.size() > 4)
        return usageError("extra argument '" + arguments[4] + "'");
    return runSplit(arguments[1], option == "--parts", arguments[3]);
}

// The command that `arguments` (argv without the program) asks for, run.
int runCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return usageError("missing command");
    const std::string& command = arguments[0];
    const bool help = command == "--help" || command == "-h";
    if ((help || command == "--version") && arguments.size() > 1)
        return usageError("extra argument '" + arguments[1] + "'");
    if (help)
        return showHelp();
    if (command == "--version")
        return showVersion();
    if (isOption(command))
        return usageError("unrecognized option '" + command + "'");
    if (command != "split" && command != "merge" && command != "verify")
        return usageError("unknown command '" + command + "'");
    if (arguments.size() < 2)
        return usageError("missing FILE after '" + command + "'");
    if (command == "split")
        return splitCommand(arguments);
    if (arguments.size() > 2)
        return usageError("extra argument '" + arguments[2] + "'");
    return command == "merge" ? runMerge(arguments[1]) : runVerify(arguments[1]);
}

// Flushes and closes standard output. A message that could not be written is a failure
// of the whole run, reported on standard error.
bool closeStandardOutput()
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int error = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (flushed && closed)
        return true;
    if (flushed)
        error = errno;
    printMessage(error != 0 ? "write error on standard output: " + systemErrorText(error)
                            : std::string("write error on standard output"));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    ignoreFileSizeSignal();
    const int status = runCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!closeStandardOutput())
        return exitOutputLost;
    return status;
}
