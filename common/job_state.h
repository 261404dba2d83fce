#pragma once
#include "common/file_failure.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Capacity of every path buffer, terminating NUL included: paths hold at most 259 characters.
constexpr std::size_t pathCapacity = 260;

// Room for the name of a file a job could not use: the set's names can be longer than the
// chosen path (a high part number, a long recorded extension).
constexpr std::size_t failedPathCapacity = 1024;

// The process-wide state shared by the window thread, the one running worker and the
// status reporter. There is no lock: the workers are the only writers of `idle` and
// `statusCode`, and they store the final code with release order before they store
// `idle` = true, so a thread that loads `idle` == true (acquire) reads the final code.
struct JobState {
    // True whenever no job runs.
    std::atomic<bool> idle{true};
    // Outcome of the running or last job (StatusCode); 0 until a job stores one.
    std::atomic<int32_t> statusCode{0};
    // The path chosen with File > Open; empty means none. Window thread only.
    char selectedPath[pathCapacity] = {};

    // Bumped by a worker right after it has marked its job busy, so that the code that
    // launches a job can wait until the busy mark is in place (see awaitJobStarted).
    std::atomic<uint32_t> jobsStarted{0};
    // Progress of the running job, for front ends that show it.
    std::atomic<uint64_t> bytesMoved{0};
    std::atomic<uint64_t> bytesTotal{0};

    // The first file the running job could not use, why, and how many it could not use in
    // all. Written by the worker before its final code; read only once `idle` is true.
    char failedPath[failedPathCapacity] = {};
    std::atomic<int32_t> failedReason{FailureNone};
    std::atomic<int32_t> failedError{0};  // the platform's error number, for systemErrorText
    std::atomic<uint32_t> failedFiles{0};

    // Set by a front end to ask the running job to stop at its next piece; the front end
    // clears it before it starts a job.
    std::atomic<bool> stopRequested{false};
    // True when the last job was a merge that ended in success with every part and the
    // info file checked against the set's checksum list. Reset at the start of each job;
    // read once `idle` is true.
    std::atomic<bool> checksumsChecked{false};
};

extern JobState jobState;

// Worker side of the start handshake: called right after the worker has lowered `idle`.
void signalJobStarted();

// Launcher side: the value to hand to awaitJobStarted, read before the worker is started.
uint32_t jobStartTicket();

// Blocks until a worker started after `ticket` was taken has called signalJobStarted.
void awaitJobStarted(uint32_t ticket);
