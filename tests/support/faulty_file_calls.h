#pragma once
#include <cstdint>
#include <string>

// A test double for the system's file calls (common/system_file_calls.h), linked in place
// of the real ones: it hands every call on to the real one unless a fault is armed for it.
//
// A program linked with it can also be configured from the environment, read once at its
// first file call: QV_FILE_FAULT=CALL:NTH:ERRNO[:TIMES] arms one fault, for instance
// "write:1:28" makes the first write fail with ENOSPC. QV_FILE_HOLD=PATH makes every open
// of exactly PATH wait until the running job is asked to stop (JobState::stopRequested),
// as a slow device would keep it, so that a test can interrupt a job at a known point.

enum class FileCall { OpenToRead, OpenToWrite, FactsOfOpenFile, FactsOfName, RemoveName, Read, Write, CopyRange, CutToZero, SeekTo, Close, Count };

// From now on, calls `nth` to `nth + times - 1` of `call` (counted from 1 from this
// arming) fail with `error` and transfer nothing.
void armFault(FileCall call, int nth, int error, int times = 1);

// Every read and write moves at most `bytes` bytes (0: no limit), as a pipe or a signal
// can make them do.
void limitTransfers(int64_t bytes);

// The system's own copy moves `bytes` bytes in all and then fails with `error`.
void failSystemCopyAfter(int64_t bytes, int error);

// From now on, an open of exactly `path` (for reading or writing) waits until
// releaseHeldOpens() is called: a job that reaches it stays busy for as long as a test
// needs, without any timing.
void holdOpensOf(const std::string& path);
void releaseHeldOpens();

// How often `call` was made since the last reset.
int callsMade(FileCall call);

// Clears every fault and count.
void resetFaults();
