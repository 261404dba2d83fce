#include "cli/help.h"

#include "checks/status_outcomes.h"
#include "cli/exit_status.h"

#include <cstdio>

namespace {

const char usageText[] =
    "Usage:\n"
    "  quorvanteline-cli split FILE --parts N   cut FILE into N parts (fewer when N does not divide it evenly)\n"
    "  quorvanteline-cli split FILE --size KB   cut FILE into parts of KB kilobytes (1024 bytes) each\n"
    "  quorvanteline-cli merge FILE             join the part set that FILE (a .qv or .qvo file) belongs to\n"
    "  quorvanteline-cli verify FILE            check a part set without writing anything\n"
    "  quorvanteline-cli --help                 show this text (also -h)\n"
    "  quorvanteline-cli --version              show the version\n"
    "\n"
    "A split writes FILE's parts NAME_part1.qv, NAME_part2.qv, ... and the info file NAME_part0.qvo beside\n"
    "it. Files of up to 300 MB (314,572,800 bytes) can be split; N or KB is 1 to 10 digits. A merge writes\n"
    "NAME_merged.EXT beside the set, replacing an earlier one.\n"
    "\n";

const char streamsText[] =
    "\n"
    "The outcome of a successful job goes to standard output, every other message to standard error.\n"
    "On a terminal, split and merge show their progress on standard error.\n";

// One line of the exit status list: the status right-aligned, then its meaning.
std::string exitStatusLine(int status, const char* meaning)
{
    char number[16];
    std::snprintf(number, sizeof number, "%4d  ", status);
    return number + std::string(meaning) + "\n";
}

}  // namespace

std::string helpText()
{
    std::string text = usageText;
    text += "Exit status:\n";
    for (const StatusOutcome& outcome : statusOutcomes())
        text += exitStatusLine(outcome.exitStatus, outcome.meaning);
    for (const ExitStatusMeaning& own : commandLineExitStatuses)
        text += exitStatusLine(own.status, own.meaning);
    return text + streamsText;
}
