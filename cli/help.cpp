/*
 * Builds the help text from fixed usage texts, the option table and the exit status tables. The
 * full help joins the overview, every option, every exit status and the notes on streams and
 * recovery. Job outcomes come first in that list, then the command line's own statuses, then the
 * signal line. Help for one command joins only that command's usage with the options
 * optionBelongsTo gives it. Nothing is cached, and each call formats the lists anew.
 */
#include "cli/help.h"

#include "checks/status_outcomes.h"
#include "cli/exit_status.h"

#include <cstdio>

namespace {

// Every line of the help fits a terminal of 80 columns.
const char overviewText[] =
    "Usage: quorvanteline-cli COMMAND [OPTION]... FILE\n"
    "Cut a file into numbered part files, or join such a set back into one file.\n"
    "\n"
    "Commands:\n"
    "  quorvanteline-cli split -n N FILE    cut FILE into N parts (or fewer)\n"
    "  quorvanteline-cli split -s KB FILE   cut FILE into parts of KB kilobytes\n"
    "  quorvanteline-cli merge FILE         join the set FILE (.qv or .qvo) is of\n"
    "  quorvanteline-cli verify FILE        check a set without writing anything\n"
    "  quorvanteline-cli repair FILE        rebuild the lost or damaged files\n"
    "\n";

// Each command's usage text ends in a blank line, so the option list that helpText appends to it
// starts after a gap.
const char splitText[] =
    "Usage: quorvanteline-cli split (-n N | -s KB) [-C DIR] [-q] FILE\n"
    "Cut FILE into N parts, or into parts of KB kilobytes (1024 bytes); N parts of\n"
    "FILE's size divided by N, rounded up, can cover it in fewer than N.\n"
    "The parts NAME_part1.qv, NAME_part2.qv, ..., the info file NAME_part0.qvo and\n"
    "the checksum list NAME_parts.sha256 go beside FILE, or into DIR. Files of up to\n"
    "300 MB (314,572,800 bytes) can be split; N or KB is 1 to 10 digits.\n"
    "\n";

const char mergeText[] =
    "Usage: quorvanteline-cli merge [-C DIR] [-q] FILE\n"
    "Join the part set that FILE (any .qv or .qvo file of it) belongs to into\n"
    "NAME_merged.EXT beside the set, or into DIR, replacing an earlier one.\n"
    "\n";

const char verifyText[] =
    "Usage: quorvanteline-cli verify [-q] FILE\n"
    "Check the part set that FILE (any .qv or .qvo file of it) belongs to, without\n"
    "writing anything.\n"
    "\n";

const char repairText[] =
    "Usage: quorvanteline-cli repair [-q] FILE\n"
    "Rebuild, in place, the lost or damaged files of the part set that FILE (any\n"
    ".qv, .qvo or .par2 file of it) belongs to, from its recovery data\n"
    "(NAME_parts.par2 and its volumes, or NAME.par2 and its volumes), as many as\n"
    "its recovery slices rebuild. A damaged file is kept as NAME.1 (the next free\n"
    "number). 'par2 repair NAME_parts.par2'\n"
    "does the same without Quorvanteline. When every file matches the recovery\n"
    "data and a line of NAME_parts.sha256 does not, the list is kept as\n"
    "NAME_parts.sha256.1 and a new one is written from the files.\n"
    "\n";

// Opens with a newline because it follows the exit status list in the full help, whose last line
// already ends in one; the result is a single blank line between them.
const char streamsText[] =
    "\n"
    "A summary of what was written goes to standard output, every other message to\n"
    "standard error. On a terminal, split and merge show their progress there.\n"
    "\n"
    "With -r R a split also writes NAME_parts.par2 and R volumes\n"
    "NAME_parts.vol0+1.par2, NAME_parts.vol1+1.par2, ... (numbers padded to R's\n"
    "digits), with which any PAR2 client rebuilds any R lost or damaged files of the\n"
    "set, as in 'par2 repair NAME_parts.par2'. R is 1 to 100 and at most the set's\n"
    "files (parts and info file). A flipped byte in a recovery slice spends it.\n"
    "Merge and verify use the set's recovery files when they find them, so a merge\n"
    "rebuilds what they can.\n";

// One line of the option list: both names, the value, what the option does.
std::string optionLine(const OptionSpec& option)
{
    // An option with short name x, long name name and value V gives "-x, --name=V"; an option
    // without a value gives only "-x, --name".
    std::string names = std::string("-") + option.shortName + ", --" + option.longName;
    if (option.valueName != nullptr)
        names += std::string("=") + option.valueName;
    // snprintf cuts the line at 127 characters; "%-19s" pads the names to 19 columns so the
    // descriptions line up, and longer names push their description right instead of being cut.
    char line[128];
    std::snprintf(line, sizeof line, "  %-19s  %s\n", names.c_str(), option.description);
    return line;
}

std::string optionList(Command command)
{
    std::string text = "Options (anywhere on the line; -- ends them):\n";
    for (const OptionSpec& option : optionSpecs()) {
        // The check on Command::None is needed because optionBelongsTo gives no option to None;
        // the full help lists every option this way.
        if (command == Command::None || optionBelongsTo(option, command))
            text += optionLine(option);
    }
    return text;
}

// One line of the exit status list: the status right-aligned, then its meaning.
std::string exitStatusLine(int status, const char* meaning)
{
    char number[16];
    // Right-aligns statuses of up to four digits, so 20 becomes "  20  " and every meaning starts
    // in the same column.
    std::snprintf(number, sizeof number, "%4d  ", status);
    return number + std::string(meaning) + "\n";
}

std::string exitStatusList()
{
    std::string text = "Exit status:\n";
    for (const StatusOutcome& outcome : statusOutcomes())
        text += exitStatusLine(outcome.exitStatus, outcome.meaning);
    // These come after the job outcomes, and the table holds only statuses that no outcome uses,
    // so no status appears twice.
    for (const ExitStatusMeaning& own : commandLineExitStatuses)
        text += exitStatusLine(own.status, own.meaning);
    text += "128+N  ended by signal N (130: Ctrl-C); a merged file is not left unfinished\n";
    return text;
}

const char* usageOf(Command command)
{
    switch (command) {
    case Command::Split:
        return splitText;
    case Command::Merge:
        return mergeText;
    case Command::Verify:
        return verifyText;
    case Command::Repair:
        return repairText;
    case Command::None:
        break;
    }
    // Command::None, and any value the switch does not name, gets the overview text.
    return overviewText;
}

}  // namespace

std::string helpText()
{
    return overviewText + optionList(Command::None) + "\n" + exitStatusList() + streamsText;
}

std::string helpText(Command command)
{
    if (command == Command::None)
        return helpText();
    // A command's own help has no exit status list and no notes on streams, only its usage and its
    // options.
    return usageOf(command) + optionList(command);
}
