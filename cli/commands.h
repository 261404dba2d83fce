#pragma once
#include "cli/command_line.h"
#include "cli/exit_status.h"

// Each command prints its outcome and returns the exit status.
int runSplit(const CommandLine& line);
int runMerge(const CommandLine& line);
int runVerify(const CommandLine& line);
int runRepair(const CommandLine& line);
