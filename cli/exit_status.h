#pragma once
#include <span>

// The command line's own exit statuses. A job's outcome has its exit status in the
// outcome table (checks/status_outcomes.h); StatusOk's row is exitSuccess.
constexpr int exitSuccess = 0;
constexpr int exitRefused = 20;
constexpr int exitUsage = 64;
constexpr int exitOutputLost = 74;

struct ExitStatusMeaning {
    int status;
    const char* meaning;
};

// The statuses above that no job outcome shares, with their words for the help.
inline constexpr ExitStatusMeaning commandLineExitStatuses[] = {
    {exitRefused, "a check refused the request (value, file, limits, path too long), or verify found the set broken"},
    {exitUsage, "the command line is not as above"},
    {exitOutputLost, "standard output could not be written"},
};
