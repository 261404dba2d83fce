#pragma once
#include <cstdint>
#include <span>

// What each job outcome means to the user: the words the window shows and the exit status
// the command line ends with. The engine only stores codes; the front ends read this table.
struct StatusOutcome {
    int32_t code;         // a StatusCode
    const char* name;     // the StatusCode's name
    const char* message;  // the status text the window shows
    int exitStatus;       // the command line's exit status
    const char* meaning;  // the exit status in a few words, for the command line's help
};

// Every outcome, one row per StatusCode, in ascending order of code.
std::span<const StatusOutcome> statusOutcomes();

// The row of `code`, or nullptr for a value that is no StatusCode (such as the 0 that
// JobState holds before the first job).
const StatusOutcome* findStatusOutcome(int32_t code);
