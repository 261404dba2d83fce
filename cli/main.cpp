// quorvanteline-cli: splits a file into a part set and merges a part set back, with the
// same checks and messages as the window program.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/help.h"
#include "cli/messages.h"
#include "common/platform.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

int usageError(const std::string& what)
{
    printUsageError(what);
    return exitUsage;
}

int showHelp(Command command)
{
    std::fputs(helpText(command).c_str(), stdout);
    return exitSuccess;
}

int showVersion()
{
    std::printf("%s %s\n", programName, QV_VERSION);
    return exitSuccess;
}

// The command that the command line asks for, run.
int runCommandLine(int argc, char** argv)
{
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.help)
        return showHelp(line.command);
    if (line.version)
        return showVersion();
    if (!line.error.empty())
        return usageError(line.error);
    switch (line.command) {
    case Command::Split:
        return runSplit(line);
    case Command::Merge:
        return runMerge(line);
    case Command::Verify:
        return runVerify(line);
    case Command::Repair:
        return runRepair(line);
    case Command::None:
        break;
    }
    return usageError("missing command");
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
    useUtf8Console();
    const int status = runCommandLine(argc, argv);
    if (!closeStandardOutput())
        return exitOutputLost;
    return status;
}
