#pragma once
#include "cli/command_line.h"

#include <string>

// The command line's help: its commands and options, and every exit status with its
// meaning, made from the option table, the outcome table and the command line's own
// statuses. For a command, only its usage and its options.
std::string helpText();
std::string helpText(Command command);
