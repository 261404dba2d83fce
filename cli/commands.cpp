#include "cli/commands.h"

#include "checks/split_checks.h"
#include "checks/status_outcomes.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/set_check.h"
#include "engine/workers.h"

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

// Why a job could not use a file, in a few plain words.
std::string failureText(FileFailureReason reason, int32_t systemError)
{
    switch (reason) {
    case FailureNone:
        break;
    case FailureSystem:
        return systemErrorText(systemError);
    case FailureSymbolicLink:
        return "is a symbolic link; not written through";
    case FailureOtherNames:
        return "has more than one name (a hard link); not written through";
    case FailureIsInput:
        return "is the file being split; not written over";
    case FailureNotRegular:
        return "is not a regular file";
    case FailureTooShort:
        return "ended before all its bytes were read";
    case FailureIsMergedFile:
        return "is the merged file itself; not read as a part";
    case FailureNotAsSplit:
        return "is not as it was split";
    }
    return "could not be used";
}

// The part numbers of one list, at most listedPartsLimit of them, then how many more.
void printPartList(const std::string& file, const PartList& parts, const std::string& onePart,
                   const std::string& moreParts)
{
    for (const int32_t part : parts.first)
        printError(file, ("part " + std::to_string(part) + " " + onePart).c_str());
    const auto unlisted = parts.count - static_cast<int32_t>(parts.first.size());
    if (unlisted > 0)
        printError(file, (std::to_string(unlisted) + " more parts " + moreParts).c_str());
}

void printPartLists(const std::string& file, const SetReport& report)
{
    printPartList(file, report.missingParts, "is missing", "are missing");
    printPartList(file, report.wrongSizeParts, "has the wrong size", "have the wrong size");
    printPartList(file, report.changedParts, "differs from its checksum", "differ from their checksums");
    printPartList(file, report.repeatedParts, "is the same file as another part", "are the same file as other parts");
    if (report.infoChanged)
        printError(file, "the info file differs from its checksum");
}

// The files the finished job could not use: the first it recorded, with its reason, and
// how many more there were. A merge that lacks parts names them as verify does.
void printFailedFiles(const std::string& file, int32_t code)
{
    const uint32_t failedFiles = jobState.failedFiles.load(std::memory_order_relaxed);
    if (failedFiles > 0)
        printError(jobState.failedPath,
                   failureText(static_cast<FileFailureReason>(jobState.failedReason.load(std::memory_order_relaxed)),
                               jobState.failedError.load(std::memory_order_relaxed))
                       .c_str());
    if (failedFiles == 2)
        printError(file, "1 more file could not be used");
    if (failedFiles > 2)
        printError(file, (std::to_string(failedFiles - 1) + " more files could not be used").c_str());
    if (code == StatusPartMissing || code == StatusSizeMismatch || code == StatusPartChanged)
        printPartLists(file, checkPartSet(file));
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
    if (outcome.code == StatusOk) {
        std::printf("%s\n", outcome.message);
    } else {
        printFailedFiles(file, outcome.code);
        printError(file, outcome.message);
    }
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
        if (plan.inputProblem.failure != FailureNone)
            printError(file, failureText(plan.inputProblem.failure, plan.inputProblem.error).c_str());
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
        printError(file, findStatusOutcome(report.recordCode)->message);
        printError(file, "the part set is broken");
        return exitRefused;
    }
    printPartLists(file, report);

    const InfoRecord& record = report.record;
    if (report.whole()) {
        if (report.listFound)
            std::printf("The part set is whole: %d parts, %d bytes; every file matches its checksum.\n",
                        record.partCount, record.fileSize);
        else
            std::printf("The part set is whole: %d parts, %d bytes; sizes only, the set has no checksum list.\n",
                        record.partCount, record.fileSize);
        return exitSuccess;
    }
    if (report.totalSize != record.fileSize) {
        const std::string sizes = "the parts hold " + std::to_string(report.totalSize) +
                                  " bytes; the original file had " + std::to_string(record.fileSize);
        printError(file, sizes.c_str());
    }
    const std::string verdict = "the part set is broken: " + std::to_string(report.missingParts.count) + " of " +
                                std::to_string(record.partCount) + " parts missing, " +
                                std::to_string(report.wrongSizeParts.count) + " of the wrong size" +
                                (report.listFound ? ", " + std::to_string(report.changedParts.count) +
                                                        " not matching their checksums"
                                                  : "; sizes only, the set has no checksum list");
    printError(file, verdict.c_str());
    return exitRefused;
}
