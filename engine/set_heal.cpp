#include "engine/set_heal.h"

#include "common/file_io.h"
#include "engine/part_set.h"

#include <algorithm>

namespace {

std::string setFileName(const std::string& baseName, int32_t fileNumber)
{
    return fileNumber == 0 ? infoName(baseName) : partName(baseName, fileNumber);
}

// The index of the set's file `fileNumber` in the recovery set, or the set's size when the
// recovery set does not hold it.
std::size_t entryOf(const SetRecovery& recovery, const std::string& baseName, int32_t fileNumber)
{
    const std::string name = fileNameOf(setFileName(baseName, fileNumber));
    const auto& files = recovery.set.files;
    const auto found =
        std::find_if(files.begin(), files.end(), [&name](const Par2FileEntry& entry) { return entry.name == name; });
    return static_cast<std::size_t>(found - files.begin());
}

// The path in the set's folder of each file of the recovery set that bears one of the
// set's own names; empty for any other.
std::vector<std::string> inputPathsOf(const Par2Set& set, const std::string& baseName, int32_t partCount)
{
    std::vector<std::string> own = {infoName(baseName), checksumListName(baseName)};
    for (int32_t partNumber = 1; partNumber <= partCount; ++partNumber)
        own.push_back(partName(baseName, partNumber));
    std::vector<std::string> paths;
    for (const Par2FileEntry& entry : set.files) {
        const auto found = std::find_if(own.begin(), own.end(),
                                        [&entry](const std::string& path) { return fileNameOf(path) == entry.name; });
        paths.push_back(found == own.end() ? std::string() : *found);
    }
    return paths;
}

// Adds the listed parts of `parts` to `files`; returns how many more it only counts.
int32_t addDamaged(std::vector<int32_t>& files, const PartList& parts)
{
    files.insert(files.end(), parts.first.begin(), parts.first.end());
    return parts.count - static_cast<int32_t>(parts.first.size());
}

// The set's damaged files: those listed, by number, and how many more are only counted.
int32_t collectDamaged(const SetReport& report, std::vector<int32_t>& files)
{
    if (report.recordCode == StatusInfoMissing || report.recordCode == StatusInfoInvalid) {
        files.push_back(0);  // the parts are not walked without a record
        return 0;
    }
    if (report.infoChanged)
        files.push_back(0);
    int32_t unlisted = 0;
    for (const PartList* parts :
         {&report.missingParts, &report.wrongSizeParts, &report.changedParts, &report.repeatedParts})
        unlisted += addDamaged(files, *parts);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return unlisted;
}

}  // namespace

std::vector<std::string> recoveryFilesOf(const std::string& baseName)
{
    // The volume names a split writes and those par2 gives a set of one recovery slice.
    static const char* const volumes[] = {"", ".vol0+1", ".vol00+01", ".vol000+01", ".vol00-01"};
    std::vector<std::string> found;
    for (const std::string& stem : {baseName + "_parts", baseName}) {
        for (const char* volume : volumes) {
            const std::string path = stem + volume + ".par2";
            if (sizeOfFileAt(path) >= 0)
                found.push_back(path);
        }
    }
    return found;
}

std::vector<int32_t> damagedFilesOf(const SetReport& report)
{
    std::vector<int32_t> files;
    collectDamaged(report, files);
    return files;
}

namespace {

bool hasLine(const SetReport& report, int32_t fileNumber)
{
    if (!report.listRead())
        return false;
    if (fileNumber == 0)
        return !report.infoUnlisted;
    const auto& unlisted = report.unlistedParts.first;
    return std::find(unlisted.begin(), unlisted.end(), fileNumber) == unlisted.end();
}

bool isMissing(const SetReport& report, int32_t fileNumber)
{
    const auto& missing = report.missingParts.first;
    return std::find(missing.begin(), missing.end(), fileNumber) != missing.end();
}

}  // namespace

void judgeUnlistedByRecovery(SetReport& report)
{
    if (report.recordCode != StatusOk || report.listCoversSet() || report.listState == ListState::Unreadable)
        return;
    SetRecovery recovery;
    recovery.paths = recoveryFilesOf(report.baseName);
    if (recovery.paths.empty() || readPar2Set(recovery.paths, recovery.set).status != Par2FilesStatus::Ok)
        return;
    report.recovery.unlistedChecked = true;
    for (int32_t fileNumber = 0; fileNumber <= report.record.partCount; ++fileNumber) {
        const std::size_t entry = entryOf(recovery, report.baseName, fileNumber);
        if (hasLine(report, fileNumber) || isMissing(report, fileNumber) || entry >= recovery.set.files.size() ||
            !recovery.set.files[entry].described)
            continue;
        if (par2FileMatches(recovery.set.files[entry], recovery.set.sliceSize,
                            setFileName(report.baseName, fileNumber)))
            continue;
        if (fileNumber == 0)
            report.infoChanged = true;
        else
            report.changedParts.add(fileNumber);
    }
}

void judgeRecoveryOfWholeSet(SetReport& report)
{
    SetRecovery recovery;
    recovery.paths = recoveryFilesOf(report.baseName);
    if (recovery.paths.empty())
        return;
    report.recovery.indexName = recovery.paths.front();
    report.recovery.found = readPar2Set(recovery.paths, recovery.set).status == Par2FilesStatus::Ok;
    bool rebuildsEach = report.recovery.found;
    for (int32_t fileNumber = 0; rebuildsEach && fileNumber <= report.record.partCount; ++fileNumber) {
        const std::size_t entry = entryOf(recovery, report.baseName, fileNumber);
        rebuildsEach =
            entry < recovery.set.files.size() && checkPar2Rebuild(recovery.set, entry) == Par2RebuildStatus::Ok;
    }
    report.recovery.spent = !rebuildsEach;
}

bool judgeSetRecovery(SetReport& report, SetRecovery& recovery)
{
    RecoveryVerdict& verdict = report.recovery;
    std::vector<int32_t> damaged;
    verdict.damagedFiles = collectDamaged(report, damaged);
    verdict.damagedFiles += static_cast<int32_t>(damaged.size());
    recovery.paths = recoveryFilesOf(report.baseName);
    if (recovery.paths.empty() || readPar2Set(recovery.paths, recovery.set).status != Par2FilesStatus::Ok)
        return false;
    verdict.found = true;
    verdict.indexName = recovery.paths.front();
    // Without a record, a set's parts are at most the recovery set's files.
    const auto partCount =
        report.recordCode == StatusOk ? report.record.partCount : static_cast<int32_t>(recovery.set.files.size());
    recovery.inputPaths = inputPathsOf(recovery.set, report.baseName, partCount);
    // One recovery slice rebuilds one file: with more damaged, none can be rebuilt.
    if (damaged.size() != 1 || verdict.damagedFiles != 1)
        return true;
    const std::size_t entry = entryOf(recovery, report.baseName, damaged.front());
    if (entry < recovery.set.files.size() && checkPar2Rebuild(recovery.set, entry) == Par2RebuildStatus::Ok)
        verdict.rebuildable.push_back(damaged.front());
    return true;
}

std::string rebuildingName(const std::string& folder, const std::string& baseName, int32_t fileNumber)
{
    return placedIn(folder, setFileName(baseName, fileNumber) + ".rebuilding");
}

bool rebuildSetFile(const SetRecovery& recovery, const std::string& baseName, int32_t fileNumber,
                    const std::string& outputPath)
{
    const std::size_t entry = entryOf(recovery, baseName, fileNumber);
    if (entry >= recovery.set.files.size())
        return false;
    return rebuildWithPar2(recovery.set, entry, recovery.paths, recovery.inputPaths, outputPath).status ==
           Par2FilesStatus::Ok;
}
