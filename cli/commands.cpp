#include "cli/commands.h"

#include "cli/messages.h"
#include "cli/progress.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "common/status_outcomes.h"
#include "engine/set_check.h"
#include "engine/workers.h"
#include "shell/split_checks.h"
#include "shell/status_messages.h"

#include <cstdio>
#include <thread>

namespace {

// Writes "quorvanteline-cli: FILE: MESSAGE" on standard error.
void printError(const std::string& file, const char* message)
{
    printMessage(file + ": " + message);
}

// The absolute form of `file`, refused when it does not fit the path buffer.
bool usablePath(const std::string& file, std::string& absolute)
{
    if (!absolutePath(file, absolute)) {
        printError(file, "the path cannot be made absolute");
        return false;
    }
    if (absolute.size() >= pathCapacity) {
        const std::string why = "the full path has " + std::to_string(absolute.size()) + " characters; at most " +
                                std::to_string(pathCapacity - 1) + " fit";
        printError(absolute, why.c_str());
        return false;
    }
    return true;
}

// Runs `worker` on a thread of its own, as the window does, and reports how it ended.
int runJob(uint32_t (*worker)(void*), void* argument, const std::string& file)
{
    const uint32_t ticket = jobStartTicket();
    std::thread job(worker, argument);
    showProgressOfJob(ticket);
    job.join();

    // A worker always ends with one of the codes, and every code has a row.
    const StatusOutcome& outcome = *findStatusOutcome(jobState.statusCode.load(std::memory_order_acquire));
    if (outcome.code == StatusOk)
        std::printf("%s\n", outcome.message);
    else
        printError(file, outcome.message);
    return outcome.exitStatus;
}

}  // namespace

int runSplit(const std::string& file, bool byCount, const std::string& valueText)
{
    std::string path;
    if (!usablePath(file, path))
        return exitRefused;
    const SplitPlan plan = planSplit(byCount, valueText.c_str(), path.c_str());
    if (plan.refusal != nullptr) {
        printError(file, plan.refusal);
        return exitRefused;
    }
    return runJob(splitWorker, makeSplitRequest(plan.partSize, path.c_str()), file);
}

int runMerge(const std::string& file)
{
    std::string path;
    if (!usablePath(file, path))
        return exitRefused;
    return runJob(mergeWorker, makePathCopy(path.c_str()), file);
}

int runVerify(const std::string& file)
{
    std::string path;
    if (!usablePath(file, path))
        return exitRefused;
    const SetReport report = checkPartSet(path);
    if (report.recordCode != StatusOk) {
        printError(file, statusMessage(report.recordCode));
        printError(file, "the part set is broken");
        return exitRefused;
    }
    for (const int32_t part : report.missingParts)
        printError(file, ("part " + std::to_string(part) + " is missing").c_str());
    for (const int32_t part : report.wrongSizeParts)
        printError(file, ("part " + std::to_string(part) + " has the wrong size").c_str());

    const InfoRecord& record = report.record;
    if (report.whole()) {
        std::printf("The part set is whole: %d parts, %d bytes.\n", record.partCount, record.fileSize);
        return exitSuccess;
    }
    if (report.totalSize != record.fileSize) {
        const std::string sizes = "the parts hold " + std::to_string(report.totalSize) +
                                  " bytes; the original file had " + std::to_string(record.fileSize);
        printError(file, sizes.c_str());
    }
    const std::string verdict = "the part set is broken: " + std::to_string(report.missingParts.size()) + " of " +
                                std::to_string(record.partCount) + " parts missing, " +
                                std::to_string(report.wrongSizeParts.size()) + " of the wrong size";
    printError(file, verdict.c_str());
    return exitRefused;
}
