#include "engine/set_heal.h"

#include "common/file_io.h"
#include "engine/part_set.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace {

std::string setFileName(const std::string& baseName, int32_t fileNumber)
{
    return fileNumber == 0 ? infoName(baseName) : partName(baseName, fileNumber);
}

// The index of the file at `path` in the recovery set, by its name, or the set's size when
// the recovery set does not hold it.
std::size_t entryNamed(const SetRecovery& recovery, const std::string& path)
{
    const std::string name = fileNameOf(path);
    const auto& files = recovery.set.files;
    const auto found =
        std::find_if(files.begin(), files.end(), [&name](const Par2FileEntry& entry) { return entry.name == name; });
    return static_cast<std::size_t>(found - files.begin());
}

// The index of the set's file `fileNumber` in the recovery set, as entryNamed.
std::size_t entryOf(const SetRecovery& recovery, const std::string& baseName, int32_t fileNumber)
{
    return entryNamed(recovery, setFileName(baseName, fileNumber));
}

// The path in the set's folder of each file of the recovery set that bears one of the
// set's own names; empty for any other.
// Notes in the verdict the recovery file that reading the recovery data left out because
// it could not be read, if any.
void noteUnusedRecoveryFile(RecoveryVerdict& verdict, const Par2FilesResult& read)
{
    if (read.failedPath.empty() || read.problem.failure == FailureNone)
        return;
    verdict.unusedName = read.failedPath;
    verdict.unusedProblem = read.problem;
}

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

namespace {

// The two stems a set's recovery files are named after: the one a split writes, and the
// set's base name, as a user protects a set by hand.
std::vector<std::string> recoveryStemsOf(const std::string& baseName)
{
    return {baseName + "_parts", baseName};
}

// The most recovery files a set's folder listing keeps; more would only fill the memory.
constexpr int64_t mostRecoveryFiles = 1000;

// The place of `name` among the set's recovery files: the stem it belongs to (0 or 1), then
// its index file before its volumes; -1 when it is not one of them. `.par2` in any case.
int32_t recoveryRankOf(const std::string& name, const std::vector<std::string>& stems)
{
    const NamePattern par2 = {"", ".par2"};
    for (std::size_t stem = 0; stem < stems.size(); ++stem) {
        if (name.compare(0, stems[stem].size(), stems[stem]) != 0)
            continue;
        const std::string rest = name.substr(stems[stem].size());
        if (par2.matches(rest) && rest.size() == 5)
            return static_cast<int32_t>(stem * 2);
        if (par2.matches(rest) && rest.size() > 6 && rest[0] == '.')
            return static_cast<int32_t>(stem * 2 + 1);
    }
    return -1;
}

// The set's recovery files, found by one listing of its folder and sorted: false when the
// folder cannot be listed.
bool listRecoveryFiles(const std::string& baseName, std::vector<std::string>& paths)
{
    const std::string name = fileNameOf(baseName);
    const std::string folderPart = baseName.substr(0, baseName.size() - name.size());
    std::vector<std::string> names;
    FileProblem problem;
    if (!listFolder(folderPart.empty() ? "." : folderPart, {name, ".par2"}, mostRecoveryFiles, names, problem))
        return false;
    const std::vector<std::string> stems = recoveryStemsOf(name);
    std::vector<std::pair<int32_t, std::string>> ranked;
    for (const std::string& candidate : names) {
        const int32_t rank = recoveryRankOf(candidate, stems);
        if (rank >= 0)
            ranked.emplace_back(rank, candidate);
    }
    std::sort(ranked.begin(), ranked.end());
    for (const auto& entry : ranked)
        paths.push_back(folderPart + entry.second);
    return true;
}

// What is probed when the folder cannot be listed: the volume names a split writes (volE+1,
// E padded to as many digits as the count of slices has: 1 up to 9 slices, 2 up to 99, 3
// for 100) and those par2 gives a set of one recovery slice, after `stem`.
std::vector<std::string> volumeNamesOf(const std::string& stem)
{
    std::vector<std::string> names;
    for (const char* volume : {".vol00+01", ".vol000+01", ".vol00-01"})
        names.push_back(stem + volume + ".par2");
    for (const std::size_t digits : {1, 2, 3}) {
        const int32_t exponents = digits == 1 ? 9 : digits == 2 ? 99 : 100;
        for (int32_t exponent = 0; exponent < exponents; ++exponent) {
            std::string number = std::to_string(exponent);
            number.insert(0, digits > number.size() ? digits - number.size() : 0, '0');
            names.push_back(stem + ".vol" + number + "+1.par2");
        }
    }
    return names;
}

}  // namespace

std::vector<std::string> recoveryFilesOf(const std::string& baseName)
{
    std::vector<std::string> found;
    if (listRecoveryFiles(baseName, found))
        return found;
    for (const std::string& stem : recoveryStemsOf(baseName)) {
        std::vector<std::string> names = volumeNamesOf(stem);
        names.insert(names.begin(), stem + ".par2");
        for (const std::string& path : names) {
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

namespace {

// The files whose lines hold other digests, when they are all the damage the pass found
// and each is known by number; empty otherwise.
std::vector<int32_t> filesOfDamagedLines(const SetReport& report)
{
    const PartList& changed = report.changedParts;
    const bool onlyLines = report.missingParts.count == 0 && report.wrongSizeParts.count == 0 &&
                           report.repeatedParts.count == 0 && report.totalSize == report.record.fileSize &&
                           changed.count == static_cast<int32_t>(changed.first.size());
    if (report.recordCode != StatusOk || report.stopped || !report.listRead() || !onlyLines)
        return {};
    std::vector<int32_t> files = changed.first;
    if (report.infoChanged)
        files.insert(files.begin(), 0);
    return files;
}

// Whether the file at `path` is described in the recovery set and matches its checksums.
bool matchesRecovery(const SetRecovery& recovery, const std::string& path)
{
    const std::size_t entry = entryNamed(recovery, path);
    return entry < recovery.set.files.size() && recovery.set.files[entry].described &&
           par2FileMatches(recovery.set.files[entry], recovery.set.sliceSize, path);
}

// Whether every file of `files` matches its recovery checksums while the list does not
// (a recovery set that covers the list too and vouches for it says that the files, not the
// list, are damaged: the recovery data was made over them so).
bool allMatchRecovery(const SetReport& report, const std::vector<int32_t>& files)
{
    SetRecovery recovery;
    recovery.paths = recoveryFilesOf(report.baseName);
    if (recovery.paths.empty() || readPar2Set(recovery.paths, recovery.set).status != Par2FilesStatus::Ok ||
        matchesRecovery(recovery, checksumListName(report.baseName)))
        return false;
    return std::all_of(files.begin(), files.end(), [&](int32_t fileNumber) {
        return matchesRecovery(recovery, setFileName(report.baseName, fileNumber));
    });
}

void judgeListLinesByRecovery(SetReport& report)
{
    std::vector<int32_t> files = filesOfDamagedLines(report);
    if (files.empty() || !allMatchRecovery(report, files))
        return;
    report.recovery.damagedLines = std::move(files);
    report.changedParts = PartList();
    report.infoChanged = false;
}

}  // namespace

void judgeByRecovery(SetReport& report)
{
    judgeUnlistedByRecovery(report);
    judgeListLinesByRecovery(report);
}

void judgeRecoveryOfWholeSet(SetReport& report)
{
    SetRecovery recovery;
    recovery.paths = recoveryFilesOf(report.baseName);
    if (recovery.paths.empty())
        return;
    report.recovery.indexName = recovery.paths.front();
    const Par2FilesResult read = readPar2Set(recovery.paths, recovery.set);
    report.recovery.found = read.status == Par2FilesStatus::Ok;
    noteUnusedRecoveryFile(report.recovery, read);
    bool rebuildsEach = report.recovery.found;
    for (int32_t fileNumber = 0; rebuildsEach && fileNumber <= report.record.partCount; ++fileNumber) {
        const std::size_t entry = entryOf(recovery, report.baseName, fileNumber);
        rebuildsEach =
            entry < recovery.set.files.size() && checkPar2FilesRebuild(recovery.set, {entry}) == Par2RebuildStatus::Ok;
    }
    report.recovery.spent = !rebuildsEach;
}

namespace {

// Without a record the parts are not walked: the damaged files are the info file and the
// parts of the recovery set's names that are missing or, where the recovery set describes
// them, fail its checksums.
void addDamagedParts(const SetReport& report, const SetRecovery& recovery, std::vector<int32_t>& damaged)
{
    const auto files = static_cast<int32_t>(recovery.set.files.size());
    for (int32_t partNumber = 1; partNumber < files; ++partNumber) {
        const std::size_t entry = entryOf(recovery, report.baseName, partNumber);
        const std::string path = partName(report.baseName, partNumber);
        if (entry >= recovery.set.files.size())
            continue;
        if (recovery.set.files[entry].described ? !matchesRecovery(recovery, path) : sizeOfFileAt(path) < 0)
            damaged.push_back(partNumber);
    }
}

// The length the info record implies for part `fileNumber`: the full part size for every
// part but the last, what the full parts leave of the file's size for the last; -1 without
// a full part to go by.
int64_t impliedLength(const SetReport& report, int32_t fileNumber)
{
    const InfoRecord& record = report.record;
    if (report.fullPartSize < 0)
        return -1;
    return fileNumber < record.partCount ? report.fullPartSize
                                         : record.fileSize - int64_t{record.partCount - 1} * report.fullPartSize;
}

// The entry that stands for file `fileNumber` when its FileDesc was lost in every copy: the
// one entry without a description, when the recovery set covers the set's files alone and
// every other one has an entry by its name; the set's size otherwise.
std::size_t undescribedEntryOf(const SetReport& report, const SetRecovery& recovery, int32_t fileNumber)
{
    const auto& files = recovery.set.files;
    const auto isUndescribed = [](const Par2FileEntry& entry) { return !entry.described; };
    if (files.size() != static_cast<std::size_t>(report.record.partCount) + 1 ||
        std::count_if(files.begin(), files.end(), isUndescribed) != 1)
        return files.size();
    for (int32_t other = 0; other <= report.record.partCount; ++other) {
        if (other != fileNumber && entryOf(recovery, report.baseName, other) >= files.size())
            return files.size();
    }
    return static_cast<std::size_t>(std::find_if(files.begin(), files.end(), isUndescribed) - files.begin());
}

// A damaged part whose FileDesc or IFSC was lost in every copy is described from the info
// record (its name, and the length the record implies when its FileDesc is lost), when the
// list has a line for it: its rebuilt bytes are then judged by that line alone.
void describeFromRecord(const SetReport& report, SetRecovery& recovery, int32_t fileNumber)
{
    const int64_t length = fileNumber == 0 ? -1 : impliedLength(report, fileNumber);
    if (report.recordCode != StatusOk || length < 0 || !hasLine(report, fileNumber))
        return;
    std::size_t entry = entryOf(recovery, report.baseName, fileNumber);
    if (entry >= recovery.set.files.size())
        entry = undescribedEntryOf(report, recovery, fileNumber);
    if (entry >= recovery.set.files.size() || recovery.set.files[entry].checksummed)
        return;
    Par2FileEntry& file = recovery.set.files[entry];
    if (!file.described) {
        file.name = fileNameOf(setFileName(report.baseName, fileNumber));
        file.length = static_cast<uint64_t>(length);
        file.described = true;
    }
    file.judgedElsewhere = true;
}

// Whether the length the recovery set records for part `fileNumber`, which a rebuild cuts
// it to, is the one the info record implies: the full part size for every part but the
// last, what the full parts leave of the file's size for the last. Without a sound record,
// or with no full part to go by, the walk over the rebuilt set judges the length alone.
bool lengthAgrees(const SetReport& report, const Par2FileEntry& entry, int32_t fileNumber)
{
    const int64_t expected = impliedLength(report, fileNumber);
    if (fileNumber == 0 || report.recordCode != StatusOk || expected < 0)
        return true;
    return entry.length == static_cast<uint64_t>(expected);
}

// Whether the recovery data rebuilds every file of `damaged` together, each at the length
// the record implies. A damaged file that is there at its length costs only the slices
// that fail their checksums, as PAR2 clients count them: a set protected with small slices
// heals a flipped byte with one recovery slice.
bool rebuildsAll(const SetReport& report, const SetRecovery& recovery, const std::vector<int32_t>& damaged)
{
    std::vector<Par2RebuildTarget> targets;
    for (const int32_t fileNumber : damaged) {
        const std::size_t entry = entryOf(recovery, report.baseName, fileNumber);
        if (entry >= recovery.set.files.size() || !lengthAgrees(report, recovery.set.files[entry], fileNumber))
            return false;
        targets.push_back({entry, recovery.inputPaths[entry]});
    }
    return checkFilesRebuildWithPar2(recovery.set, targets, recovery.inputPaths) == Par2RebuildStatus::Ok;
}

}  // namespace

RecoveryReadAhead readRecoveryAhead(std::vector<std::string> paths)
{
    RecoveryReadAhead ahead;
    ahead.paths = std::move(paths);
    if (!ahead.paths.empty())
        ahead.result = readPar2Set(ahead.paths, ahead.set);
    ahead.read = !ahead.paths.empty() && ahead.result.status == Par2FilesStatus::Ok;
    return ahead;
}

bool judgeSetRecovery(SetReport& report, SetRecovery& recovery, RecoveryReadAhead* ahead)
{
    RecoveryVerdict& verdict = report.recovery;
    std::vector<int32_t> damaged;
    const int32_t onlyCounted = collectDamaged(report, damaged);
    RecoveryReadAhead readNow =
        ahead == nullptr ? readRecoveryAhead(recoveryFilesOf(report.baseName)) : std::move(*ahead);
    recovery.paths = std::move(readNow.paths);
    recovery.set = std::move(readNow.set);
    const bool read = readNow.read;
    noteUnusedRecoveryFile(verdict, readNow.result);
    if (read && report.recordCode != StatusOk)
        addDamagedParts(report, recovery, damaged);
    verdict.damagedFiles = onlyCounted + static_cast<int32_t>(damaged.size());
    if (!read)
        return false;
    verdict.found = true;
    verdict.indexName = recovery.paths.front();
    // Without a record, a set's parts are at most the recovery set's files.
    const auto partCount =
        report.recordCode == StatusOk ? report.record.partCount : static_cast<int32_t>(recovery.set.files.size());
    // One damaged file may have lost its FileDesc or IFSC; more cannot be told apart.
    if (damaged.size() == 1)
        describeFromRecord(report, recovery, damaged.front());
    recovery.inputPaths = inputPathsOf(recovery.set, report.baseName, partCount);
    // Files only counted are not known by name, so nothing can be rebuilt for them.
    if (onlyCounted == 0 && !damaged.empty() && rebuildsAll(report, recovery, damaged))
        verdict.rebuildable = damaged;
    return true;
}

bool rebuildsDamagedWhole(const SetReport& report, const SetRecovery& recovery)
{
    std::vector<std::size_t> entries;
    for (const int32_t fileNumber : report.recovery.rebuildable)
        entries.push_back(entryOf(recovery, report.baseName, fileNumber));
    return checkPar2FilesRebuild(recovery.set, entries) == Par2RebuildStatus::Ok;
}

std::string rebuildingName(const std::string& folder, const std::string& baseName, int32_t fileNumber)
{
    return placedIn(folder, setFileName(baseName, fileNumber) + ".rebuilding");
}

bool rebuildSetFiles(const SetRecovery& recovery, const std::string& baseName, const std::vector<RebuiltFile>& rebuilt)
{
    std::vector<Par2RebuildTarget> targets;
    for (const RebuiltFile& file : rebuilt) {
        targets.push_back({entryOf(recovery, baseName, file.fileNumber), file.path});
        if (targets.back().file >= recovery.set.files.size())
            return false;
    }
    return rebuildFilesWithPar2(recovery.set, targets, recovery.paths, recovery.inputPaths).status ==
           Par2FilesStatus::Ok;
}

namespace {

// Reads `part`'s place of the merged file through `in`, giving each piece to `take`; false
// when it cannot be read whole.
template <typename Take>
bool readPlace(SystemFile in, const PlacedPart& part, std::string& buffer, const Take& take)
{
    bool read = seekTo(in, static_cast<int64_t>(part.offset));
    for (uint64_t left = part.length; read && left > 0;) {
        const auto piece = static_cast<int64_t>(std::min<uint64_t>(left, buffer.size()));
        read = readFully(in, buffer.data(), piece) == piece;
        take(buffer.data(), static_cast<std::size_t>(piece));
        left -= static_cast<uint64_t>(piece);
    }
    return read;
}

// The checks of rebuilt places, two per place: jobs 0 to n-1 its recovery checksums (MD5
// and CRC-32), jobs n to 2n-1 its SHA-256; threads take the next job left.
struct PlaceChecks {
    const SetRecovery& recovery;
    const std::vector<Par2PlacedTarget>& targets;
    const std::vector<PlacedPart>& parts;
    std::vector<PlacedVerdict>& verdicts;
    std::atomic<std::size_t> nextJob{0};
    std::atomic<bool> allRead{true};
};

// Does check job `job` through `in`, the merged file; false when the place cannot be read.
bool checkPlace(PlaceChecks& checks, std::size_t job, SystemFile in, std::string& buffer)
{
    const std::size_t place = job % checks.parts.size();
    PlacedVerdict& verdict = checks.verdicts[place];
    if (job >= checks.parts.size()) {
        Sha256Hash hash;
        startSha256(hash);
        const bool read = readPlace(in, checks.parts[place], buffer,
                                    [&hash](const char* bytes, std::size_t count) { addToSha256(hash, bytes, count); });
        verdict.digest = finishSha256(hash);
        return read;
    }
    Par2FileCheck check;
    startPar2FileCheck(check, checks.recovery.set.files[checks.targets[place].file], checks.recovery.set.sliceSize);
    const bool read = readPlace(in, checks.parts[place], buffer, [&check](const char* bytes, std::size_t count) {
        addToPar2FileCheck(check, bytes, count);
    });
    verdict.matchesRecovery = finishPar2FileCheck(check) && read;
    return read;
}

// Takes check jobs until none is left, through a handle of its own that must lead to the
// merged file.
void takePlaceChecks(PlaceChecks& checks, const std::string& mergedName, const FileIdentity& merged)
{
    SystemFile in = openForReading(mergedName);
    std::string buffer(std::size_t{1} << 20, '\0');
    bool read = in.isOpen() && in.identity == merged;
    for (std::size_t job = checks.nextJob++; read && job < 2 * checks.parts.size(); job = checks.nextJob++)
        read = checkPlace(checks, job, in, buffer);
    if (in.isOpen())
        closeFile(in);
    if (!read)
        checks.allRead = false;
}

// Reads every place back on two threads, one on each core: the recovery checksums of the
// places first, the costlier, then their SHA-256s.
bool readPlacesBack(const SetRecovery& recovery, const std::vector<Par2PlacedTarget>& targets,
                    const std::vector<PlacedPart>& parts, const SystemFile& merged, const std::string& mergedName,
                    std::vector<PlacedVerdict>& verdicts)
{
    verdicts.assign(parts.size(), {});
    PlaceChecks checks{recovery, targets, parts, verdicts};
    std::thread second([&] { takePlaceChecks(checks, mergedName, merged.identity); });
    takePlaceChecks(checks, mergedName, merged.identity);
    second.join();
    return checks.allRead;
}

// Rebuilds the places on two threads, each writing through a handle of its own: the merged
// file's and a second one, which must lead to the same file.
bool rebuildPlaces(const SetRecovery& recovery, const std::vector<Par2PlacedTarget>& targets, SystemFile merged,
                   const std::string& mergedName)
{
    SystemFile second = openForWriting(mergedName, WriteMode::Append);
    if (second.isOpen() && second.identity != merged.identity) {
        closeFile(second);
        return false;
    }
    const Par2FilesResult result = rebuildFilesIntoPlaces(recovery.set, targets, {merged, second}, mergedName,
                                                          recovery.paths, recovery.inputPaths);
    const bool closed = second.isOpen() && closeFile(second);
    return result.status == Par2FilesStatus::Ok && closed;
}

}  // namespace

int64_t recoveryLengthOf(const SetRecovery& recovery, const std::string& baseName, int32_t fileNumber)
{
    const std::size_t entry = entryOf(recovery, baseName, fileNumber);
    if (entry >= recovery.set.files.size() || !recovery.set.files[entry].described)
        return -1;
    return static_cast<int64_t>(recovery.set.files[entry].length);
}

bool rebuildIntoPlaces(const SetRecovery& recovery, const std::string& baseName, const std::vector<PlacedPart>& parts,
                       SystemFile merged, const std::string& mergedName, std::vector<PlacedVerdict>& verdicts)
{
    std::vector<Par2PlacedTarget> targets;
    for (const PlacedPart& part : parts) {
        const std::size_t entry = entryOf(recovery, baseName, part.fileNumber);
        if (entry >= recovery.set.files.size() || !recovery.set.files[entry].described ||
            recovery.set.files[entry].length != part.length)
            return false;
        targets.push_back({entry, part.offset});
    }
    return rebuildPlaces(recovery, targets, merged, mergedName) &&
           readPlacesBack(recovery, targets, parts, merged, mergedName, verdicts);
}
