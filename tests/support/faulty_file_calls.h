#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A test double for the system's file calls (common/system_file_calls.h). Linked into a
// program, it swaps every row of fileCallTable, before main, for a version that hands the
// call on to the platform's own unless a fault is armed for it. It knows which file each
// call concerns: a call given a path names that file, and a call given an open file names
// the path it was opened by. Faults are aimed at a file by its name, the last component of
// its path, so a test says which file fails and how, whatever the order of the calls.
//
// A program linked with it can also be configured from the environment, read once at its
// first file call: QV_FILE_FAULT=CALL:NAME:ERROR arms one fault, where CALL (up to the
// first ':') is a row's name, ERROR (after the last ':') an errno name, and NAME (between
// them, ':' allowed) the file's name: "writeOnce:report_part2.qv:ENOSPC" makes every write
// to report_part2.qv fail with "No space left on device". QV_FILE_HOLD=PATH makes every
// open of exactly PATH wait until the running job is asked to stop
// (JobState::stopRequested), as a slow device would keep it, so that a test can interrupt
// a job at a known point.

// The number of times a fault lasts when it lasts for every call.
constexpr int everyCall = -1;

// From now on, the first `times` calls named `call` (a row's name, such as "writeOnce")
// that concern the file named like `path` fail with `error` and move nothing; with
// everyCall, every such call does. A close that fails still releases the descriptor, as
// the system's close does. A later fault for the same call and name replaces the earlier.
void failCallsOn(const std::string& call, const std::string& path, int error, int times = everyCall);

// The usual faults, aimed at one file.
void failOpensOf(const std::string& path, int error);  // for reading and for writing
void failReadsOf(const std::string& path, int error, int times = everyCall);
// Reads of the file move `bytes` bytes in all, then fail with `error`.
void failReadsAfter(const std::string& path, int64_t bytes, int error);
void failWritesTo(const std::string& path, int error, int times = everyCall);
void failClosesOf(const std::string& path, int error);
// The system's own copy fails when it concerns the file, as source or destination.
void failSystemCopiesOf(const std::string& path, int error, int times = everyCall);

// From now on, every call named `call` ("writeOnce" or "copyRangeOnce") that concerns the
// file named like `path` moves 0 bytes and reports no error of its own.
void callsMoveNothing(const std::string& call, const std::string& path);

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

// How often the call named `call` was made since the last reset.
int callsMade(const std::string& call);

// How many calls an armed fault failed since the last reset.
int callsFailed();

// The name of every row of the table, in its order.
std::vector<std::string> fileCallNames();

// Clears every fault and count.
void resetFaults();

// The errno value of an errno name such as "ENOSPC", or 0 for a name the double does not
// know.
int errorNumberNamed(const std::string& name);
