#pragma once
#include <cstdint>
#include <string>

// Running one job of the command line: on a thread of its own, as the window runs it,
// followed to its end with the progress line and the interrupting signals.

// What one job is: its worker and argument, how to take the argument back when no thread
// runs it, and what to say when it was interrupted.
struct Job {
    uint32_t (*worker)(void*);
    void* argument;
    void (*release)(void*);
    const char* (*interruptedText)();
};

// Runs the job and follows it to its end. Returns its exit status, with its outcome
// printed for `file`; -1 when it succeeded, for the caller to print its summary. An
// interrupted job does not return: the process ends as the signal would have ended it.
int runJob(const Job& job, const std::string& file, bool quiet);
