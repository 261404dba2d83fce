#include "cli/commands.h"

#include "checks/split_checks.h"
#include "checks/status_outcomes.h"
#include "cli/job_run.h"
#include "cli/reports.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/part_set.h"
#include "engine/set_check.h"
#include "engine/set_pass.h"
#include "engine/split_recovery.h"
#include "engine/workers.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

// The absolute form of `file`, refused when it does not fit the path buffer. An empty name
// stays empty: it names no file, and opening it says so.
bool usablePath(const std::string& file, std::string& absolute)
{
    if (file.empty()) {
        absolute.clear();
        return true;
    }
    if (!absolutePath(file, absolute)) {
        printError(file, "the path cannot be made absolute");
        return false;
    }
    if (absolute.size() >= pathCapacity) {
        printError(absolute, pathTooLongText(absolute.size()));
        return false;
    }
    return true;
}

// The absolute form of the -C folder (empty when none was given); false, with its one
// line printed, when it is no directory or does not fit the path buffer.
bool usableOutputFolder(const CommandLine& line, std::string& folder)
{
    folder.clear();
    if (!line.directoryGiven)
        return true;
    const int32_t problem = line.outputFolder.empty() ? ENOENT : directoryProblem(line.outputFolder);
    if (problem != 0) {
        printError(line.outputFolder, systemErrorText(problem));
        return false;
    }
    return usablePath(line.outputFolder, folder);
}

// The absolute forms of the command's file and of its -C folder; false, with the message
// that names the one that cannot be used, otherwise.
bool usableFileAndFolder(const CommandLine& line, std::string& path, std::string& folder)
{
    return usablePath(line.file, path) && usableOutputFolder(line, folder);
}

void releaseSplit(void* request)
{
    releaseSplitRequest(static_cast<SplitRequest*>(request));
}

void releaseMerge(void* request)
{
    releaseMergeRequest(static_cast<MergeRequest*>(request));
}

const char* splitInterrupted()
{
    return "interrupted; the parts written so far stay, but without an info file the set is incomplete";
}

// A merge stopped before it made its file has nothing to undo, and says only that it stopped.
const char* mergeInterrupted()
{
    return lastSetReport().mergedFileMade ? "interrupted; the unfinished merged file was removed" : "interrupted";
}

// The recovery slices a split is asked for: 0 without --recovery, else R; -1, with the
// refusal printed, for a value outside 1 to the bound or for a set too large for PAR2.
int recoverySlicesAsked(const CommandLine& line, const SplitPlan& plan)
{
    if (!line.recoveryGiven)
        return 0;
    const SplitPlan checked = withRecovery(plan);
    if (checked.refusal != nullptr) {
        printError(line.file, checked.refusal);
        return -1;
    }
    const int32_t parts = partCountFor(static_cast<int64_t>(plan.inputSize), plan.partSize);
    const int32_t bound = std::min(mostRecoverySlices, parts + 1);
    const bool digitsOnly = !line.recovery.empty() && line.recovery.size() <= 3 &&
                            line.recovery.find_first_not_of("0123456789") == std::string::npos;
    const int slices = digitsOnly ? std::stoi(line.recovery) : 0;
    if (slices < 1 || slices > bound) {
        const std::string text = "--recovery takes 1 to " + std::to_string(bound) +
                                 " for this set: recovery slices, each rebuilding one lost or damaged file, at "
                                 "most 100 and at most the set's files (its parts and its info file)";
        printError(line.file, text);
        return -1;
    }
    return slices;
}

// ASCII letters compared without their case, as ".par2" is matched.
bool equalIgnoringCase(const std::string& text, const std::string& lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char letter =
            text[index] >= 'A' && text[index] <= 'Z' ? static_cast<char>(text[index] + 32) : text[index];
        if (letter != lowerCase[index])
            return false;
    }
    return true;
}

// A recovery file's name (NAME_parts.par2, NAME_parts.vol0+1.par2, NAME.par2, ...) leads
// to the set's info file NAME_part0.qvo; any other path stays as it is.
std::string setFileOfRecoveryFile(const std::string& path)
{
    std::string stem = path;
    const std::string::size_type dot = stem.rfind('.');
    if (dot == std::string::npos || !equalIgnoringCase(stem.substr(dot), ".par2"))
        return path;
    stem.erase(dot);
    const std::string::size_type volume = stem.rfind('.');
    if (volume != std::string::npos && stem.compare(volume, 4, ".vol") == 0)
        stem.erase(volume);
    if (stem.size() > 6 && stem.compare(stem.size() - 6, 6, "_parts") == 0)
        stem.erase(stem.size() - 6);
    return infoName(stem);
}

int exitStatusOf(int32_t code)
{
    return findStatusOutcome(code)->exitStatus;
}

}  // namespace

int runSplit(const CommandLine& line)
{
    std::string path;
    std::string folder;
    if (!usableFileAndFolder(line, path, folder))
        return exitRefused;
    const SplitPlan plan = planSplit(line.partsGiven, line.value.c_str(), path.c_str(), folder.c_str());
    if (plan.refusal != nullptr) {
        if (plan.inputProblem.failure != FailureNone)
            printError(line.file, failureText(plan.inputProblem.failure, plan.inputProblem.error));
        printError(line.file, plan.refusal);
        return plan.inputProblem.failure != FailureNone ? exitStatusOf(StatusInputMissing) : exitRefused;
    }
    const int recoverySlices = recoverySlicesAsked(line, plan);
    if (recoverySlices < 0)
        return exitRefused;
    const Job job{splitWorker,
                  makeSplitRequest(plan.partSize, path.c_str(), static_cast<int64_t>(plan.inputSize), folder.c_str(),
                                   recoverySlices),
                  releaseSplit, splitInterrupted};
    const int status = runJob(job, line.file, line.quiet);
    if (status >= 0)
        return status;
    const std::string baseName = placedIn(folder, splitNamesOf(path).baseName);
    if (!line.quiet)
        printSplitSummary(baseName, line.partsGiven ? std::stoull(line.value) : 0, plan.partSize, plan.inputSize);
    if (!line.quiet && recoverySlices > 0)
        printRecoverySummary(baseName, recoverySlices);
    warnOfLeftoverParts(baseName, partCountFor(static_cast<int64_t>(plan.inputSize), plan.partSize));
    return exitSuccess;
}

int runMerge(const CommandLine& line)
{
    std::string path;
    std::string folder;
    if (!usableFileAndFolder(line, path, folder))
        return exitRefused;
    const Job job{mergeWorker, makeMergeRequest(path.c_str(), folder.c_str()), releaseMerge, mergeInterrupted};
    const int status = runJob(job, line.file, line.quiet);
    if (status >= 0)
        return status;
    if (!line.quiet)
        printMergeSummary(folder);
    printMergeWarnings();
    return exitSuccess;
}

int runRepair(const CommandLine& line)
{
    std::string path;
    if (!usablePath(line.file, path))
        return exitRefused;
    return reportRepair(line.file, repairSet(setFileOfRecoveryFile(path)));
}

int runVerify(const CommandLine& line)
{
    std::string path;
    if (!usablePath(line.file, path))
        return exitRefused;
    const SetReport report = checkPartSet(path);
    if (report.recordCode != StatusOk) {
        if (report.recordCode == StatusInfoMissing)
            printError(infoName(report.baseName), failureText(report.infoProblem.failure, report.infoProblem.error));
        printError(line.file, findStatusOutcome(report.recordCode)->message);
        printRecoveryLines(report);
        printError(line.file, "the part set is broken");
        return exitRefused;
    }
    return reportVerify(line.file, report);
}
