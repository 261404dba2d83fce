#include "cli/commands.h"

#include "checks/split_checks.h"
#include "checks/status_outcomes.h"
#include "cli/interruption.h"
#include "cli/job_thread.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "cli/units.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/part_set.h"
#include "engine/set_check.h"
#include "engine/split_recovery.h"
#include "engine/workers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// A file name as messages show it: an empty one as '' so that it can be seen.
std::string shownName(const std::string& file)
{
    return file.empty() ? "''" : file;
}

// Writes "quorvanteline-cli: FILE: MESSAGE" on standard error.
void printError(const std::string& file, const std::string& message)
{
    printMessage(shownName(file) + ": " + message);
}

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

// The part numbers of one list, at most listedPartsLimit of them, then how many more.
// With `reasons`, each listed part that is there but cannot be read is named with why.
void printPartList(const std::string& file, const std::string& baseName, const PartList& parts,
                   const std::string& onePart, const std::string& moreParts, bool reasons)
{
    for (std::size_t index = 0; index < parts.first.size(); ++index) {
        const FileProblem problem = parts.problems[index];
        const bool absent = problem.failure == FailureSystem && problem.error == ENOENT;
        if (reasons && problem.failure != FailureNone && !absent)
            printError(partName(baseName, parts.first[index]), failureText(problem.failure, problem.error));
        printError(file, "part " + std::to_string(parts.first[index]) + " " + onePart);
    }
    const auto unlisted = parts.count - static_cast<int32_t>(parts.first.size());
    if (unlisted > 0)
        printError(file, std::to_string(unlisted) + " more parts " + moreParts);
}

void printPartLists(const std::string& file, const SetReport& report, bool reasons)
{
    printPartList(file, report.baseName, report.missingParts, "is missing", "are missing", reasons);
    printPartList(file, report.baseName, report.wrongSizeParts, "has the wrong size", "have the wrong size", false);
    printPartList(file, report.baseName, report.changedParts, "differs from its checksum",
                  "differ from their checksums", false);
    printPartList(file, report.baseName, report.repeatedParts, "is the same file as another part",
                  "are the same file as other parts", false);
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
                               jobState.failedError.load(std::memory_order_relaxed)));
    if (failedFiles == 2)
        printError(file, "1 more file could not be used");
    if (failedFiles > 2)
        printError(file, std::to_string(failedFiles - 1) + " more files could not be used");
    if (code == StatusPartMissing || code == StatusSizeMismatch || code == StatusPartChanged)
        printPartLists(file, checkPartSet(file), false);
}

// What one job is: its worker and argument, how to take the argument back when no thread
// runs it, and what to say when it was interrupted.
struct Job {
    uint32_t (*worker)(void*);
    void* argument;
    void (*release)(void*);
    const char* interruptedText;
};

void releaseSplit(void* request)
{
    releaseSplitRequest(static_cast<SplitRequest*>(request));
}

void releaseMerge(void* request)
{
    releaseMergeRequest(static_cast<MergeRequest*>(request));
}

// What the job's thread runs: the worker, then a wake-up of the thread that follows the
// job, so that the end is seen at once and not at the next progress update.
uint32_t runWorkerThenWakeFollower(void* job)
{
    const Job& started = *static_cast<const Job*>(job);
    const uint32_t result = started.worker(started.argument);
    wakeFollower();
    return result;
}

// Runs the job on a thread of its own, as the window does, and follows it to its end.
// Returns its exit status, with its outcome printed; -1 when it succeeded, for the caller
// to print its summary. An interrupted job does not return: the process ends as the
// signal would have ended it.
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
            printError(file, job.interruptedText);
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

// The folder part of a path (the root's own name for a file at the root, "." for a bare
// name).
std::string folderOf(const std::string& path)
{
    const std::string::size_type separator = path.rfind(pathSeparator);
    return separator == std::string::npos ? "." : path.substr(0, separator == 0 ? 1 : separator);
}

// "wrote N parts of S (the last L) as NAME_part1.qv..NAME_partN.qv, NAME_part0.qvo and
// NAME_parts.sha256 in DIR", and, when fewer parts came out than were asked for, why.
void printSplitSummary(const std::string& baseName, const CommandLine& line, uint32_t partSize, uint64_t fileSize)
{
    const auto partCount = static_cast<uint64_t>(partCountFor(static_cast<int64_t>(fileSize), partSize));
    const uint64_t lastSize = fileSize - partSize * (partCount - 1);
    const std::string name = fileNameOf(baseName);
    std::string partText = binarySize(partSize);
    std::string lastText = binarySize(lastSize);
    // Sizes that differ by a few bytes round alike in binary units; bytes tell them apart.
    if (lastSize != partSize && lastText == partText) {
        partText = std::to_string(partSize) + " bytes";
        lastText = std::to_string(lastSize) + " bytes";
    }
    std::string text = "wrote " + std::to_string(partCount) + (partCount == 1 ? " part of " : " parts of ") + partText;
    if (lastSize != partSize)
        text += " (the last " + lastText + ")";
    text += " as " + name + "_part1.qv";
    if (partCount > 1)
        text += ".." + name + "_part" + std::to_string(partCount) + ".qv";
    text += ", " + name + "_part0.qvo and " + name + "_parts.sha256 in " + folderOf(baseName);
    std::printf("%s\n", text.c_str());

    if (!line.partsGiven || std::stoull(line.value) == partCount)
        return;
    const auto asked = static_cast<unsigned long long>(std::stoull(line.value));
    const auto made = static_cast<unsigned long long>(partCount);
    const auto size = static_cast<unsigned long long>(fileSize);
    std::printf(
        "asked for %llu parts; %llu were made, because parts of %u bytes (%llu / %llu, rounded up) "
        "cover the %llu bytes in %llu\n",
        asked, made, partSize, size, asked, size, made);
}

// Warns of the files at the set's names above its last part, left by an earlier split
// into more parts: they are the user's, so they stay, but they are not of this set.
void warnOfLeftoverParts(const std::string& baseName, int32_t partCount)
{
    int32_t leftovers = 0;
    for (int32_t partNumber = partCount + 1; sizeOfFileAt(partName(baseName, partNumber)) >= 0; ++partNumber) {
        if (++leftovers <= static_cast<int32_t>(listedPartsLimit))
            printError(partName(baseName, partNumber), "left from an earlier split; not part of this set");
    }
    if (leftovers > static_cast<int32_t>(listedPartsLimit))
        printMessage(std::to_string(leftovers - static_cast<int32_t>(listedPartsLimit)) +
                     " more files of higher part numbers are left from an earlier split");
}

// "merged NAME (S bytes); ..." for the set that `path` belongs to, whose name and info
// record the merge has just found sound.
void printMergeSummary(const std::string& path, const std::string& folder)
{
    std::string baseName;
    InfoRecord record;
    baseNameOfSetFile(path, baseName);
    readInfoFile(baseName, record);
    const std::string merged = placedIn(folder, mergedName(baseName, record.extension));
    const char* checked = jobState.checksumsChecked.load(std::memory_order_relaxed)
                              ? "every part matched its checksum"
                              : "only sizes were checked (no checksum list)";
    std::printf("merged %s (%d bytes); %s\n", merged.c_str(), record.fileSize, checked);
}

// The recovery slices a split is asked for: 0 without --recovery, else R; -1, with the
// refusal printed, for a value outside 1 to the bound or for a set too large for PAR2.
int recoverySlicesAsked(const CommandLine& line, const SplitPlan& plan)
{
    if (!line.recoveryGiven)
        return 0;
    const int32_t parts = partCountFor(static_cast<int64_t>(plan.inputSize), plan.partSize);
    if (parts > mostPartsWithRecovery) {
        printError(line.file,
                   "--recovery needs a set of at most 32,767 parts: PAR2 holds 32,768 files, the info "
                   "file included");
        return -1;
    }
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

void printRecoverySummary(const std::string& baseName, int slices)
{
    const std::string volumes = slices == 1 ? recoveryVolumeName(baseName)
                                            : recoveryVolumeName(baseName, 0, slices) + " to " +
                                                  fileNameOf(recoveryVolumeName(baseName, slices - 1, slices));
    const std::string files =
        slices == 1 ? "any one lost or damaged file" : "any " + std::to_string(slices) + " lost or damaged files";
    std::printf("recovery data: %s and %s (par2 repair %s rebuilds %s)\n", recoveryIndexName(baseName).c_str(),
                volumes.c_str(), recoveryIndexName(baseName).c_str(), files.c_str());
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
                  releaseSplit,
                  "interrupted; the parts written so far stay, but without an info file the set is "
                  "incomplete"};
    const int status = runJob(job, line.file, line.quiet);
    if (status >= 0)
        return status;
    const std::string baseName = placedIn(folder, splitNamesOf(path).baseName);
    if (!line.quiet)
        printSplitSummary(baseName, line, plan.partSize, plan.inputSize);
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
    const Job job{mergeWorker, makeMergeRequest(path.c_str(), folder.c_str()), releaseMerge,
                  "interrupted; the unfinished merged file was removed"};
    const int status = runJob(job, line.file, line.quiet);
    if (status >= 0)
        return status;
    if (!line.quiet)
        printMergeSummary(path, folder);
    return exitSuccess;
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
        printError(line.file, "the part set is broken");
        return exitRefused;
    }
    printPartLists(line.file, report, true);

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
    if (report.totalSize != record.fileSize)
        printError(line.file, "the parts hold " + std::to_string(report.totalSize) + " bytes; the original file had " +
                                  std::to_string(record.fileSize));
    printError(line.file, "the part set is broken: " + std::to_string(report.missingParts.count) + " of " +
                              std::to_string(record.partCount) + " parts missing, " +
                              std::to_string(report.wrongSizeParts.count) + " of the wrong size" +
                              (report.listFound
                                   ? ", " + std::to_string(report.changedParts.count) + " not matching their checksums"
                                   : "; sizes only, the set has no checksum list"));
    return exitRefused;
}
