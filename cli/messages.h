#pragma once
#include <string>

// The program's name, as it opens every message on standard error and the version line.
inline constexpr char programName[] = "quorvanteline-cli";

// Writes "quorvanteline-cli: TEXT" as one line on standard error.
void printMessage(const std::string& text);

// Writes what is wrong with the command line, then where to read how it goes.
void printUsageError(const std::string& what);
