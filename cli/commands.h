#pragma once
#include "cli/exit_status.h"

#include <string>

// Each command prints its outcome and returns the exit status.
int runSplit(const std::string& file, bool byCount, const std::string& valueText);
int runMerge(const std::string& file);
int runVerify(const std::string& file);
