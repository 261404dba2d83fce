/*
 * Writes the program's messages on standard error, each opened by the program's name.
 */
#include "cli/messages.h"

#include <cstdio>

void printMessage(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", programName, text.c_str());
}

void printUsageError(const std::string& what)
{
    printMessage(what);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", programName);
}
