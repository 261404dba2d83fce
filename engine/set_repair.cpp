#include "engine/set_repair.h"

#include "common/file_io.h"
#include "common/file_failure.h"
#include "engine/list_rewrite.h"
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

void removeAll(const std::vector<RebuiltFile>& rebuilt)
{
    FileProblem notRemoved;  // files this repair made; one that stays is refused by the next
    for (const RebuiltFile& file : rebuilt)
        removeRegularFileOrLink(file.path, notRemoved);
}

// Rebuilds the files into their temporary names and checks them: their recovery checksums,
// then a pass over the set with them in their places. False, with what failed in `result`
// and nothing left at the temporary names, otherwise.
bool rebuildAndCheck(const std::string& setFilePath, RepairResult& result, const std::vector<RebuiltFile>& rebuilt)
{
    SetReport report = result.report;
    SetRecovery recovery;
    judgeSetRecovery(report, recovery);
    const std::string target = setFileName(report.baseName, rebuilt.front().fileNumber);
    const auto needed = static_cast<int64_t>(recovery.set.sliceSize * rebuilt.size());
    if (volumeLacksRoomFor(rebuilt.front().path, needed)) {
        result = failed(result, rebuilt.front().path, {FailureSystem, ENOSPC});
        return false;
    }
    if (!rebuildSetFiles(recovery, report.baseName, rebuilt)) {
        result = failed(result, target, {FailureNotAsSplit, 0});
        return false;
    }
    if (checkPartSetWith(setFilePath, rebuilt).whole())
        return true;
    removeAll(rebuilt);
    result = failed(result, target, {FailureNotAsSplit, 0});
    return false;
}

// Renames the damaged file aside, when there is one, and the rebuilt one into its place;
// undoes the first rename when the second fails. `keptAs` gets the damaged file's new name.
bool installOne(const std::string& target, const std::string& rebuilt, std::string& keptAs, FileProblem& problem)
{
    const bool present = !nameIsFree(target);
    if (present) {
        keptAs = nextFreeNumberedName(target);
        if (!renameToFreeName(target, keptAs, problem)) {
            keptAs.clear();
            return false;
        }
    }
    if (renameToFreeName(rebuilt, target, problem))
        return true;
    FileProblem undoProblem;
    if (present)
        renameToFreeName(keptAs, target, undoProblem);
    keptAs.clear();
    return false;
}

// Puts the first `installed` files back as they were: each rebuilt file back to its
// temporary name, the damaged one back to its own.
void undoInstalled(const RepairResult& result, const std::vector<RebuiltFile>& rebuilt, std::size_t installed)
{
    FileProblem undoProblem;
    for (std::size_t index = installed; index-- > 0;) {
        const std::string target = setFileName(result.report.baseName, rebuilt[index].fileNumber);
        renameToFreeName(target, rebuilt[index].path, undoProblem);
        if (!result.keptAs[index].empty())
            renameToFreeName(result.keptAs[index], target, undoProblem);
    }
}

// Installs every rebuilt file in its place; when one fails, the ones installed are undone.
bool installRebuilt(RepairResult& result, const std::vector<RebuiltFile>& rebuilt)
{
    result.keptAs.assign(rebuilt.size(), std::string());
    for (std::size_t index = 0; index < rebuilt.size(); ++index) {
        const std::string target = setFileName(result.report.baseName, rebuilt[index].fileNumber);
        FileProblem problem;
        if (!installOne(target, rebuilt[index].path, result.keptAs[index], problem)) {
            undoInstalled(result, rebuilt, index);
            result = failed(result, target, problem);
            result.keptAs.clear();
            return false;
        }
    }
    return true;
}

// Puts the set's old list back in place of the new one, which goes back to `temporary`.
void undoNewList(const RepairResult& result, const std::string& temporary)
{
    FileProblem undoProblem;
    renameToFreeName(result.report.listName, temporary, undoProblem);
    renameToFreeName(result.listKeptAs, result.report.listName, undoProblem);
}

// Writes a new list from the set's files, which the recovery data proved, and installs it
// in place of the damaged one, kept as NAME_parts.sha256.N; undone unless the set is whole
// with it.
RepairResult rewriteList(const std::string& setFilePath, RepairResult result)
{
    const SetReport& report = result.report;
    const std::string temporary = newListName(report.baseName);
    FileProblem problem;
    if (!removeRegularFileOrLink(temporary, problem))
        return failed(result, temporary, {FailureNotRemoved, problem.error});
    std::string failedPath;
    if (!writeListOfSet(report.baseName, report.record.partCount, temporary, failedPath, problem))
        return failed(result, failedPath, problem);
    if (!installOne(report.listName, temporary, result.listKeptAs, problem)) {
        removeAll({{0, temporary}});
        return failed(result, report.listName, problem);
    }
    if (checkPartSet(setFilePath).whole()) {
        result.outcome = RepairOutcome::Repaired;
        return result;
    }
    undoNewList(result, temporary);
    removeAll({{0, temporary}});
    result.listKeptAs.clear();
    return failed(result, report.listName, {FailureNotAsSplit, 0});
}

}  // namespace

RepairResult repairSet(const std::string& setFilePath)
{
    RepairResult result;
    result.report = checkPartSet(setFilePath);
    if (result.report.whole())
        return result;
    if (!result.report.recovery.damagedLines.empty())
        return rewriteList(setFilePath, result);
    if (result.report.recovery.rebuildable.empty()) {
        result.outcome = RepairOutcome::CannotRebuild;
        return result;
    }
    removeLeftRebuilds(result.report.baseName, result.report.record.partCount);
    result.rebuiltFiles = result.report.recovery.rebuildable;
    std::vector<RebuiltFile> rebuilt;
    for (const int32_t fileNumber : result.rebuiltFiles) {
        rebuilt.push_back({fileNumber, rebuildingName(std::string(), result.report.baseName, fileNumber)});
        FileProblem notRemoved;
        if (!removeRegularFileOrLink(rebuilt.back().path, notRemoved))
            return failed(result, rebuilt.back().path, {FailureNotRemoved, notRemoved.error});
    }
    if (!rebuildAndCheck(setFilePath, result, rebuilt))
        return result;
    if (!installRebuilt(result, rebuilt)) {
        removeAll(rebuilt);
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
    removeRegularFileOrLink(newListName(baseName), notRemoved);
}
