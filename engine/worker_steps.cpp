/*
 * Keeps the shared jobState consistent over a job's life. A begin step marks the job busy, clears
 * the progress and failure fields, and then signals the start. Failures are recorded while the job
 * runs, and endJob stores the final code before it sets idle. The front end waits on that signal
 * and reads idle with acquire order, so it sees these stores in the order written here.
 */
#include "engine/worker_steps.h"

#include "common/job_state.h"
#include "common/platform.h"
#include "common/system_file_calls.h"

#include <algorithm>
#include <cstring>

namespace {
void resetProgress()
{
    jobState.bytesMoved.store(0, std::memory_order_relaxed);
    jobState.bytesTotal.store(0, std::memory_order_relaxed);
    jobState.failedPath[0] = '\0';
    jobState.failedReason.store(FailureNone, std::memory_order_relaxed);
    jobState.failedError.store(0, std::memory_order_relaxed);
    jobState.failedFiles.store(0, std::memory_order_relaxed);
    jobState.checksumsChecked.store(false, std::memory_order_relaxed);
}
}  // namespace

void beginSplitJob()
{
    jobState.idle.store(false, std::memory_order_seq_cst);
    jobState.statusCode.store(StatusOk, std::memory_order_seq_cst);
    resetProgress();
    // Signalled after the stores, so the front end, which waits for this before it starts its
    // reporter, finds the fields already cleared.
    signalJobStarted();
}

void beginMergeJob()
{
    jobState.statusCode.store(StatusOk, std::memory_order_seq_cst);
    jobState.idle.store(false, std::memory_order_seq_cst);
    resetProgress();
    signalJobStarted();
}

void noteFailedFile(const std::string& path, int32_t reason, int32_t systemError)
{
    // fetch_add returns the count from before the call, so only the first failure copies its path;
    // a third failure sees 2, counts itself and returns.
    if (jobState.failedFiles.fetch_add(1, std::memory_order_relaxed) != 0)
        return;
    const std::size_t length = std::min(path.size(), failedPathCapacity - 1);
    std::memcpy(jobState.failedPath, path.data(), length);
    jobState.failedPath[length] = '\0';
    jobState.failedReason.store(reason, std::memory_order_relaxed);
    jobState.failedError.store(systemError, std::memory_order_relaxed);
}

void noteFailedFile(const std::string& path, const FileProblem& problem)
{
    noteFailedFile(path, problem.failure, problem.error);
}

void noteJobCode(StatusCode code)
{
    jobState.statusCode.store(code, std::memory_order_release);
}

void (*afterFinalCodeStored)() = nullptr;

void endJob(StatusCode code)
{
    jobState.statusCode.store(code, std::memory_order_release);
    if (afterFinalCodeStored != nullptr)
        afterFinalCodeStored();
    // Stored last with release order, so a front end that reads idle as true with acquire also
    // sees the final code.
    jobState.idle.store(true, std::memory_order_release);
}

bool stopRequested()
{
    return jobState.stopRequested.load(std::memory_order_relaxed);
}

bool volumeLacksRoomFor(const std::string& path, int64_t byteCount)
{
    uint64_t freeBytes = 0;
    // A failed query makes the whole expression false, which callers read as enough room.
    return freeBytesOf(volumeRootOf(path), freeBytes) && freeBytes < static_cast<uint64_t>(byteCount);
}
