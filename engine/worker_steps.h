#pragma once
#include "common/file_io.h"
#include "common/status_codes.h"

#include <cstdint>
#include <string>

// Steps both workers share. The order of the JobState stores, which the status reporter
// relies on, is written here once.

// Marks a split as running: `idle` false, then `statusCode` StatusOk.
void beginSplitJob();
// Marks a merge as running: `statusCode` StatusOk, then `idle` false.
void beginMergeJob();
// Records that the job could not use `path` for `reason` (with the system's error number
// for FailureSystem): the first such file is kept in JobState, every one is counted.
void noteFailedFile(const std::string& path, int32_t reason, int32_t systemError = 0);
void noteFailedFile(const std::string& path, const FileProblem& problem);
// Stores a code of the running job without ending it.
void noteJobCode(StatusCode code);
// Stores the final code, then sets `idle` true: the worker's last touch of JobState.
void endJob(StatusCode code);

// Called by endJob between its two stores, when set: a test looks at JobState there, where
// the final code must be stored and `idle` still false. Null in the program.
extern void (*afterFinalCodeStored)();

// True once the front end has asked the running job to stop.
bool stopRequested();

// True when the volume that holds `path` reports fewer free bytes than `byteCount`. A
// failed query counts as enough room.
bool volumeLacksRoomFor(const std::string& path, int64_t byteCount);
