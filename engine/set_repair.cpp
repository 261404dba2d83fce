#include "engine/set_repair.h"

#include "common/file_io.h"
#include "common/file_failure.h"
#include "engine/part_set.h"
#include "engine/set_heal.h"
#include "engine/set_pass.h"
#include "engine/worker_steps.h"

#include <cerrno>

namespace {

std::string setFileName(const std::string& baseName, int32_t fileNumber)
{
    return fileNumber == 0 ? infoName(baseName) : partName(baseName, fileNumber);
}

RepairResult failed(RepairResult result, const std::string& path, FileProblem problem)
{
    result.outcome = RepairOutcome::Failed;
    result.failedPath = path;
    result.problem = problem;
    return result;
}

// `path` with the lowest ".N" that names nothing yet.
std::string nextFreeNumberedName(const std::string& path)
{
    for (int number = 1;; ++number) {
        const std::string candidate = path + "." + std::to_string(number);
        if (nameIsFree(candidate))
            return candidate;
    }
}

// Rebuilds the file into `rebuilt` and checks it: its recovery checksums, then a pass over
// the set with it in its place. False, with what failed in `result`, otherwise.
bool rebuildAndCheck(const std::string& setFilePath, RepairResult& result, const std::string& rebuilt)
{
    SetReport report = result.report;
    SetRecovery recovery;
    judgeSetRecovery(report, recovery);
    const std::string target = setFileName(report.baseName, result.rebuiltFile);
    if (volumeLacksRoomFor(rebuilt, static_cast<int64_t>(recovery.set.sliceSize))) {
        result = failed(result, rebuilt, {FailureSystem, ENOSPC});
        return false;
    }
    if (!rebuildSetFile(recovery, report.baseName, result.rebuiltFile, rebuilt)) {
        result = failed(result, target, {FailureNotAsSplit, 0});
        return false;
    }
    if (checkPartSetWith(setFilePath, result.rebuiltFile, rebuilt).whole())
        return true;
    FileProblem notRemoved;
    removeRegularFileOrLink(rebuilt, notRemoved);
    result = failed(result, target, {FailureNotAsSplit, 0});
    return false;
}

// Renames the damaged file aside, when there is one, and the rebuilt one into its place;
// undoes the first rename when the second fails.
bool installRebuilt(RepairResult& result, const std::string& rebuilt)
{
    const std::string target = setFileName(result.report.baseName, result.rebuiltFile);
    FileProblem problem;
    const bool present = !nameIsFree(target);
    if (present) {
        result.keptAs = nextFreeNumberedName(target);
        if (!renameToFreeName(target, result.keptAs, problem)) {
            result = failed(result, target, problem);
            return false;
        }
    }
    if (renameToFreeName(rebuilt, target, problem))
        return true;
    FileProblem undoProblem;
    if (present)
        renameToFreeName(result.keptAs, target, undoProblem);
    result = failed(result, target, problem);
    result.keptAs.clear();
    return false;
}

}  // namespace

RepairResult repairSet(const std::string& setFilePath)
{
    RepairResult result;
    result.report = checkPartSet(setFilePath);
    if (result.report.whole())
        return result;
    if (result.report.recovery.rebuildable.empty()) {
        result.outcome = RepairOutcome::CannotRebuild;
        return result;
    }
    removeLeftRebuilds(result.report.baseName, result.report.record.partCount);
    result.rebuiltFile = result.report.recovery.rebuildable.front();
    const std::string rebuilt = rebuildingName(std::string(), result.report.baseName, result.rebuiltFile);
    FileProblem notRemoved;
    if (!removeRegularFileOrLink(rebuilt, notRemoved))
        return failed(result, rebuilt, {FailureNotRemoved, notRemoved.error});
    if (!rebuildAndCheck(setFilePath, result, rebuilt))
        return result;
    if (!installRebuilt(result, rebuilt)) {
        removeRegularFileOrLink(rebuilt, notRemoved);
        return result;
    }
    result.outcome = RepairOutcome::Repaired;
    return result;
}

void removeLeftRebuilds(const std::string& baseName, int32_t partCount)
{
    FileProblem notRemoved;  // one that stays is refused when a rebuild makes it anew
    for (int32_t fileNumber = 0; fileNumber <= partCount; ++fileNumber)
        removeRegularFileOrLink(rebuildingName(std::string(), baseName, fileNumber), notRemoved);
}
