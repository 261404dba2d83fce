#include "cli/job_run.h"

#include "checks/status_outcomes.h"
#include "cli/exit_status.h"
#include "cli/interruption.h"
#include "cli/job_thread.h"
#include "cli/progress.h"
#include "cli/reports.h"
#include "common/job_state.h"
#include "common/platform.h"

#include <cstdio>
#include <thread>

namespace {

// What the job's thread runs: the worker, then a wake-up of the thread that follows the
// job, so that the end is seen at once and not at the next progress update.
uint32_t runWorkerThenWakeFollower(void* job)
{
    const Job& started = *static_cast<const Job*>(job);
    const uint32_t result = started.worker(started.argument);
    wakeFollower();
    return result;
}

}  // namespace

int runJob(const Job& job, const std::string& file, bool quiet)
{
    jobState.stopRequested.store(false, std::memory_order_relaxed);
    holdInterruptions();
    const uint32_t ticket = jobStartTicket();
    std::thread thread;
    int error = 0;
    Job running = job;
    if (!startJobThread(thread, runWorkerThenWakeFollower, &running, error)) {
        releaseInterruptions();
        job.release(job.argument);
        printError(file, "the job's thread could not be started: " + systemErrorText(error));
        return exitNoThread;
    }
    const int interruption = followJob(ticket, quiet);
    thread.join();
    // A worker always ends with one of the codes, and every code has a row.
    const StatusOutcome& outcome = *findStatusOutcome(jobState.statusCode.load(std::memory_order_acquire));
    if (interruption != 0) {
        // A job that had finished before it could stop has nothing to undo.
        if (outcome.code != StatusOk)
            printError(file, job.interruptedText());
        std::fflush(stdout);
        endByInterruption(interruption);
    }
    releaseInterruptions();

    if (outcome.code == StatusOk) {
        std::printf("%s\n", outcome.message);
        return -1;
    }
    printFailedFiles(file, outcome.code);
    printError(file, outcome.message);
    return outcome.exitStatus;
}
