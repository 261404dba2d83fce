#include "engine/set_pass.h"

#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "engine/batch_hasher.h"
#include "engine/byte_copy.h"
#include "engine/checksum_list.h"
#include "engine/part_threads.h"
#include "engine/set_heal.h"
#include "engine/worker_steps.h"

#include <algorithm>
#include <climits>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The merged file of a merge. It is made with the first part that opens, as a new regular
// file, right after the earlier file of its name is removed: a name that is still taken by
// anything is never written through.
struct MergedFile {
    std::string name;
    SystemFile file;
};

// What the pass holds while it walks: the report it fills, the list, the info file's
// digest, each part's size by its number (-1 until it opens), which file each part is,
// and the merged file when the pass is a merge.
struct SetPass {
    SetPass(SetReport& filled, bool isMerge) : report(filled), merging(isMerge) {}
    SetReport& report;
    bool merging = false;
    // Files of the set read from files rebuilt from the recovery data instead of their own.
    std::vector<RebuiltFile> rebuilt;
    MergedFile merged;
    ChecksumList list;
    Sha256Digest infoDigest;
    std::vector<int32_t> sizes;  // as fullPartSizeOf takes them
    PartIdentities identities;
    // A merge that meets a missing part, of a set with recovery files, leaves its place
    // empty for a rebuilt part: each part after it is written at its place by the layout
    // rule, the full size taken from the first part but the last that opened (`placeSize`).
    // `places` holds where each part that opened was written (-1 for none).
    bool holesDecided = false;
    bool leavesHoles = false;
    int64_t placeSize = -1;
    std::vector<int64_t> places;
    bool partCutShort = false;  // a part's copy failed midway: later parts may stand apart
    // The recovery files, read on a thread of their own from the first hole on.
    std::future<RecoveryReadAhead> recoveryAhead;
    // Two locks, so that a hashing thread that judges digests never holds up the thread
    // that opens and copies the parts: `listLock` guards the list and the report's
    // changedParts, `lock` the rest of the report, the sizes and the identities.
    std::mutex listLock;
    std::mutex lock;
};

// A merge tells the job which files it could not use; a verify only reports them.
void noteFile(const SetPass& pass, const std::string& name, const FileProblem& problem)
{
    if (pass.merging)
        noteFailedFile(name, problem);
}

std::atomic<uint64_t>* progressOf(const SetPass& pass)
{
    return pass.merging ? &jobState.bytesMoved : nullptr;
}

// Where file `fileNumber` (0 the info file) of the set is read: its rebuilt file, when the
// pass has one, else `name`, its own.
const std::string& pathToRead(const SetPass& pass, int32_t fileNumber, const std::string& name)
{
    for (const RebuiltFile& file : pass.rebuilt) {
        if (file.fileNumber == fileNumber)
            return file.path;
    }
    return name;
}

// Finds the set's name and reads its info record; false when either is not sound.
bool readRecord(SetPass& pass, const std::string& setFilePath)
{
    SetReport& report = pass.report;
    report.recordCode = baseNameOfSetFile(setFilePath, report.baseName);
    if (report.recordCode == StatusOk)
        report.recordCode = readInfoFileAt(pathToRead(pass, 0, infoName(report.baseName)), report.record,
                                           &report.infoProblem, &pass.infoDigest);
    if (report.recordCode == StatusInfoMissing)
        noteFile(pass, infoName(report.baseName), report.infoProblem);
    return report.recordCode == StatusOk;
}

// Names the merged file in `folder` and checks that its volume has room for it.
bool prepareMergedFile(SetPass& pass, const std::string& folder)
{
    const InfoRecord& record = pass.report.record;
    pass.merged.name = placedIn(folder, mergedName(pass.report.baseName, record.extension));
    jobState.bytesTotal.store(static_cast<uint64_t>(record.fileSize), std::memory_order_relaxed);
    if (!volumeLacksRoomFor(pass.merged.name, record.fileSize))
        return true;
    pass.report.destinationCode = StatusNoSpace;
    return false;
}

// Reads the set's list and notes which files of the set it holds no line for.
void readList(SetPass& pass)
{
    SetReport& report = pass.report;
    pass.list = readChecksumList(report.baseName, report.record.partCount);
    report.listName = checksumListName(report.baseName);
    report.listState = pass.list.state;
    report.listProblem = pass.list.problem;
    report.listFormattedLines = pass.list.formattedLines;
    report.listCodePageLines = pass.list.codePageLines;
    if (!report.listRead())
        return;
    report.infoUnlisted = !listHasLineFor(pass.list, 0);
    for (int32_t partNumber = 1; partNumber <= report.record.partCount; ++partNumber) {
        if (!listHasLineFor(pass.list, partNumber))
            report.unlistedParts.add(partNumber);
    }
}

// Makes the merged file, once, after removing an earlier file of its name; false (with
// the failure noted) when it cannot be made.
bool ensureMergedFileOpen(SetPass& pass)
{
    MergedFile& merged = pass.merged;
    if (merged.file.isOpen())
        return true;
    FileProblem removal;
    if (!removeRegularFileOrLink(merged.name, removal)) {
        noteFailedFile(merged.name, FailureNotRemoved, removal.error);
    } else {
        merged.file = openForWriting(merged.name, WriteMode::CreateNew);
        if (merged.file.isOpen())
            return true;
        noteFailedFile(merged.name, merged.file.problem);
    }
    pass.report.destinationCode = StatusMergedNotWritten;
    return false;
}

// Opens part `partNumber` and notes what its opening tells: whether it is there, which file
// it is and its size. A part that cannot be opened, or that is the merged file itself
// (which, as cat refuses an input that is its output, is never read as a part), counts as
// missing and comes back closed; so does every part once the merged file cannot be made.
SystemFile takePart(SetPass& pass, int32_t partNumber)
{
    const std::string name = partName(pass.report.baseName, partNumber);
    SystemFile part = openForReading(pathToRead(pass, partNumber, name));
    if (part.isOpen() && pass.merging && !ensureMergedFileOpen(pass)) {
        closeFile(part);
        return part;
    }
    if (part.isOpen() && pass.merging && part.identity == pass.merged.file.identity) {
        closeFile(part);
        part.problem = {FailureIsMergedFile, 0};
    }
    const std::lock_guard<std::mutex> guard(pass.lock);
    if (!part.isOpen()) {
        pass.report.missingParts.add(partNumber, part.problem);
        noteFile(pass, name, part.problem);
        return part;
    }
    notePartIdentity(pass.identities, part.identity, partNumber);
    pass.sizes[static_cast<std::size_t>(partNumber)] = static_cast<int32_t>(std::min<int64_t>(part.length, INT32_MAX));
    pass.report.totalSize += part.length;
    return part;
}

// A merge's first missing part (or one of a length that moves the parts after it): when the
// set has recovery files, its place and those of the parts missing after it are left empty.
// The parts before it, all opened, stand one after another; the first of them, when it is
// not the last part, gives the full size.
void leaveHole(SetPass& pass, int32_t partNumber)
{
    if (!pass.merging || pass.holesDecided || pass.report.destinationCode != StatusOk)
        return;
    pass.holesDecided = true;
    std::vector<std::string> recoveryFiles = recoveryFilesOf(pass.report.baseName);
    if (recoveryFiles.empty())
        return;
    pass.recoveryAhead = std::async(std::launch::async, readRecoveryAhead, std::move(recoveryFiles));
    pass.leavesHoles = true;
    pass.places.assign(pass.sizes.size(), -1);
    int64_t at = 0;
    for (int32_t before = 1; before < partNumber; ++before) {
        pass.places[static_cast<std::size_t>(before)] = at;
        at += pass.sizes[static_cast<std::size_t>(before)];
    }
    if (partNumber > 1 && pass.report.record.partCount > 1)
        pass.placeSize = pass.sizes[1];
}

// Where part `partNumber`, `length` bytes, goes in a merge that leaves holes: after as many
// full parts as come before it; the last part, when no other opened yet, ends the file.
int64_t placeOf(SetPass& pass, int32_t partNumber, int64_t length)
{
    const InfoRecord& record = pass.report.record;
    if (pass.placeSize < 0 && partNumber < record.partCount)
        pass.placeSize = length;
    const int64_t at =
        pass.placeSize >= 0 ? (partNumber - 1) * pass.placeSize : std::max<int64_t>(record.fileSize - length, 0);
    pass.places[static_cast<std::size_t>(partNumber)] = at;
    return at;
}

// A part whose length is not the first part's (the last one's may be less) would move the
// parts after it: they go to their places by the layout rule, as after a missing part.
void watchLength(SetPass& pass, int32_t partNumber, int64_t length)
{
    const int64_t first = pass.sizes[1];
    if (partNumber > 1 && length != first && (partNumber < pass.report.record.partCount || length > first))
        leaveHole(pass, partNumber);
}

// Moves the merged file to the place of the part about to be written, in a merge that
// leaves holes; false when the seek fails.
bool reachPlace(SetPass& pass, int32_t partNumber, int64_t length)
{
    watchLength(pass, partNumber, length);
    return !pass.leavesHoles || seekTo(pass.merged.file, placeOf(pass, partNumber, length));
}

// Judges a part's digest by its line of the list; either walking thread may call it.
void judgeDigest(SetPass& pass, int32_t partNumber, const Sha256Digest& digest)
{
    const std::lock_guard<std::mutex> guard(pass.listLock);
    if (judgeByList(pass.list, partNumber, digest) == LineVerdict::Differs)
        pass.report.changedParts.add(partNumber);
}

// Copies one part whole through room in the batch being filled, whose hashing thread judges
// its digest later.
CopyResult copyIntoBatch(SystemFile part, SystemFile out, int32_t byteCount, int32_t partNumber, BatchHasher& hasher)
{
    const CopyResult result = copyPiece(part, &out, batchRoomFor(hasher, byteCount), byteCount);
    if (result.outcome == CopyComplete) {
        addToBatch(hasher, partNumber, byteCount);
        jobState.bytesMoved.fetch_add(static_cast<uint64_t>(byteCount), std::memory_order_relaxed);
    }
    return result;
}

// Reads the bytes of an open part once: into `out`, where the part belongs in the merged
// file, when there is one; hashed and judged when the list was read, by the batch's
// hashing thread when a `hasher` is given and the part fits a batch, here otherwise.
// Without a list a merge lets the system copy them, and a verify reads nothing.
CopyResult passPartBytes(SetPass& pass, SystemFile part, int32_t partNumber, SystemFile* out, char* buffer,
                         BatchHasher* hasher)
{
    const auto byteCount = static_cast<int32_t>(part.length > INT32_MAX ? INT32_MAX : part.length);
    if (!pass.report.listRead())
        return out == nullptr ? CopyResult{} : copyOpenRange(part, *out, byteCount, progressOf(pass));
    if (hasher != nullptr && byteCount <= batchCapacity)
        return copyIntoBatch(part, *out, byteCount, partNumber, *hasher);
    Sha256Digest digest;
    const CopyResult result = copyAndHash(part, out, byteCount, buffer, digest, progressOf(pass));
    if (result.outcome == CopyComplete)
        judgeDigest(pass, partNumber, digest);
    return result;
}

// Takes in how a part's copy ended: false when the walk must end (the merged file could
// not be written, or the job was asked to stop).
bool settlePart(SetPass& pass, const CopyResult& result, int32_t partNumber)
{
    const std::lock_guard<std::mutex> guard(pass.lock);
    if (result.outcome == CopyWriteFailed) {
        noteFile(pass, pass.merged.name, result.problem);
        pass.report.destinationCode = StatusMergedNotWritten;
    } else if (result.outcome == CopyReadFailed) {
        pass.partCutShort = true;
        pass.report.missingParts.add(partNumber, result.problem);
        noteFile(pass, partName(pass.report.baseName, partNumber), result.problem);
    }
    return result.outcome == CopyComplete || result.outcome == CopyReadFailed;
}

// A merge of small parts, or of a set without a list: the parts one after another on the
// job's thread, appended at the merged file's end, with their digests made on a batch's
// hashing thread.
void walkInOrder(SetPass& pass)
{
    const std::unique_ptr<char[]> buffer(new char[copyChunkSize]);
    BatchHasher* hasher = pass.report.listRead()
                              ? startBatchHasher([&pass](int32_t partNumber, const Sha256Digest& digest) {
                                    judgeDigest(pass, partNumber, digest);
                                })
                              : nullptr;
    for (int32_t partNumber = 1; partNumber <= pass.report.record.partCount && !stopRequested(); ++partNumber) {
        SystemFile part = takePart(pass, partNumber);
        if (!part.isOpen() && pass.report.destinationCode != StatusOk)
            break;
        if (!part.isOpen()) {
            leaveHole(pass, partNumber);
            continue;
        }
        const CopyResult result = reachPlace(pass, partNumber, part.length)
                                      ? passPartBytes(pass, part, partNumber, &pass.merged.file, buffer.get(), hasher)
                                      : CopyResult{CopyWriteFailed, {FailureSystem, lastSystemError()}};
        closeFile(part);
        if (!settlePart(pass, result, partNumber))
            break;
    }
    if (hasher != nullptr)
        finishBatchHasher(hasher);
}

// The parts of a merge two at a time, each opened once before the copy to learn where it
// goes, and the two handles on the merged file they are written through.
struct PlacedParts {
    std::vector<SystemFile> files;  // by part number; closed for a part that did not open
    std::vector<int64_t> offsets;   // by part number: where the part goes
    SystemFile outs[2];
};

// Opens every part in order and places it after the ones before; then a second handle on
// the merged file, which must lead to the file just made. False when there is nothing to
// copy or the merged file cannot be written.
bool placeParts(SetPass& pass, PlacedParts& placed)
{
    const auto slots = static_cast<std::size_t>(pass.report.record.partCount) + 1;
    placed.files.resize(slots);
    placed.offsets.assign(slots, 0);
    int64_t offset = 0;
    for (std::size_t partNumber = 1; partNumber < slots; ++partNumber) {
        const auto number = static_cast<int32_t>(partNumber);
        SystemFile& part = placed.files[partNumber] = takePart(pass, number);
        if (part.isOpen())
            watchLength(pass, number, part.length);
        else
            leaveHole(pass, number);
        const bool placedByLayout = pass.leavesHoles && part.isOpen();
        placed.offsets[partNumber] = placedByLayout ? placeOf(pass, number, part.length) : offset;
        offset += part.isOpen() ? part.length : 0;
    }
    if (!pass.merged.file.isOpen())
        return false;
    placed.outs[0] = pass.merged.file;
    placed.outs[1] = openForWriting(pass.merged.name, WriteMode::Replace);
    if (placed.outs[1].isOpen() && placed.outs[1].identity == pass.merged.file.identity)
        return true;
    noteFailedFile(pass.merged.name,
                   placed.outs[1].isOpen() ? FileProblem{FailureNotRegular, 0} : placed.outs[1].problem);
    if (placed.outs[1].isOpen())
        closeFile(placed.outs[1]);
    pass.report.destinationCode = StatusMergedNotWritten;
    return false;
}

// Closes whatever of a merge's placed parts is still open, and its second handle on the
// merged file, whose failed close is a failed write.
void releasePlacedParts(SetPass& pass, PlacedParts& placed)
{
    for (SystemFile& part : placed.files) {
        if (part.isOpen())
            closeFile(part);
    }
    if (placed.outs[1].isOpen() && !closeFile(placed.outs[1]))
        settlePart(pass, {CopyWriteFailed, {FailureSystem, lastSystemError()}}, 0);
}

// Reads the parts two at a time, one on each core: a verify opens each as it comes to it,
// a merge copies each from the handle it placed to its place in the merged file.
void walkTwoAtATime(SetPass& pass)
{
    PlacedParts placed;
    if (pass.merging && !placeParts(pass, placed)) {
        releasePlacedParts(pass, placed);
        return;
    }
    std::unique_ptr<char[]> buffers[2] = {std::unique_ptr<char[]>(new char[copyChunkSize]),
                                          std::unique_ptr<char[]>(new char[copyChunkSize])};
    forEachPartOnTwoThreads(pass.report.record.partCount, [&](int thread, int32_t partNumber) {
        if (stopRequested())
            return false;
        const auto slot = static_cast<std::size_t>(partNumber);
        SystemFile part = pass.merging ? placed.files[slot] : takePart(pass, partNumber);
        if (!part.isOpen())
            return true;
        SystemFile* out = pass.merging ? &placed.outs[thread] : nullptr;
        CopyResult result{CopyWriteFailed, {FailureSystem, 0}};
        if (out == nullptr || seekTo(*out, placed.offsets[slot]))
            result = passPartBytes(pass, part, partNumber, out, buffers[thread].get(), nullptr);
        else
            result.problem.error = lastSystemError();
        closeFile(pass.merging ? placed.files[slot] : part);
        return settlePart(pass, result, partNumber);
    });
    releasePlacedParts(pass, placed);
}

// Walks the parts: a verify and a merge of large parts with a list two at a time, one
// core hashing each; a merge of small parts, or without a list, in order.
void walkParts(SetPass& pass)
{
    const InfoRecord& record = pass.report.record;
    pass.sizes.assign(static_cast<std::size_t>(record.partCount) + 1, -1);
    reserveIdentities(pass.identities, record.partCount);
    const bool largeParts = record.partCount > 1 && record.fileSize / record.partCount >= parallelPartSize;
    if (!pass.merging || (pass.report.listRead() && largeParts))
        walkTwoAtATime(pass);
    else
        walkInOrder(pass);
}

// Notes, for a merge, the first file the judging found not as it was split: a part that
// its line or an earlier part contradicts, then the info file, then a part of the wrong
// size.
void noteFirstDamaged(SetPass& pass)
{
    const SetReport& report = pass.report;
    int32_t first = 0;
    for (const PartList* parts : {&report.changedParts, &report.repeatedParts}) {
        if (!parts->first.empty() && (first == 0 || parts->first.front() < first))
            first = parts->first.front();
    }
    if (first == 0 && report.infoChanged)
        noteFile(pass, infoName(report.baseName), {FailureNotAsSplit, 0});
    if (first == 0 && !report.infoChanged && !report.wrongSizeParts.first.empty())
        first = report.wrongSizeParts.first.front();
    if (first != 0)
        noteFile(pass, partName(report.baseName, first), {FailureNotAsSplit, 0});
}

// Judges what the walk found: every part's size by the layout rule, the parts that are one
// file, and the info file by its line.
void judgeSet(SetPass& pass)
{
    SetReport& report = pass.report;
    report.stopped = pass.merging && stopRequested();
    report.fullPartSize = fullPartSizeOf(pass.sizes);
    for (int32_t partNumber = 1; partNumber <= report.record.partCount; ++partNumber) {
        const int64_t size = pass.sizes[static_cast<std::size_t>(partNumber)];
        if (size >= 0 && !partSizeFits(size, partNumber, report.fullPartSize, report.record))
            report.wrongSizeParts.add(partNumber);
    }
    findRepeatedParts(pass.identities, report.repeatedParts);
    report.infoChanged = report.listRead() && judgeByList(pass.list, 0, pass.infoDigest) == LineVerdict::Differs;
    if (report.missingParts.count == 0 && report.destinationCode == StatusOk)
        noteFirstDamaged(pass);
}

// Closes the merged file and measures it; a merge that was asked to stop removes it, while
// its name still leads to it.
void finishMergedFile(SetPass& pass)
{
    MergedFile& merged = pass.merged;
    if (!merged.file.isOpen())
        return;
    pass.report.mergedFileMade = true;
    const FileIdentity made = merged.file.identity;
    pass.report.mergedLength = currentLength(merged.file);
    if (!closeFile(merged.file) && !pass.report.stopped)
        settlePart(pass, {CopyWriteFailed, {FailureSystem, lastSystemError()}}, 0);
    if (pass.report.stopped)
        removeFileIfIdentical(merged.name, made);
}

// The one walk over the set and its judging, leaving the list and the merged file open for
// finishPass; false when the walk ended before the parts (nothing is then left open).
bool walkAndJudge(SetPass& pass, const std::string& setFilePath, const std::string* outputFolder)
{
    if (!readRecord(pass, setFilePath) || (outputFolder != nullptr && !prepareMergedFile(pass, *outputFolder)))
        return false;
    readList(pass);
    if (pass.merging && stopRequested()) {
        closeChecksumList(pass.list);
        pass.report.stopped = true;
        return false;
    }
    walkParts(pass);
    judgeSet(pass);
    return true;
}

void finishPass(SetPass& pass)
{
    closeChecksumList(pass.list);
    finishMergedFile(pass);
}

// The one walk over the set, with the files of `rebuilt` read from where they were rebuilt.
SetReport walkSet(const std::string& setFilePath, const std::string* outputFolder,
                  const std::vector<RebuiltFile>& rebuilt)
{
    SetReport report;
    SetPass pass(report, outputFolder != nullptr);
    pass.rebuilt = rebuilt;
    if (walkAndJudge(pass, setFilePath, outputFolder))
        finishPass(pass);
    return report;
}

// Whether the pass found a set that is not whole where recovery data could help: an info
// file that cannot be read or holds no valid record, or a sound record with a damaged
// file; nothing stopped, the destination written.
bool worthHealing(const SetReport& report)
{
    if (report.recordCode == StatusInfoMissing || report.recordCode == StatusInfoInvalid)
        return true;
    return report.recordCode == StatusOk && !report.stopped && report.destinationCode == StatusOk && !report.whole() &&
           !damagedFilesOf(report).empty();
}

// A merge that found damaged files the recovery data can rebuild: they are rebuilt beside
// the merged file, the set walked again with them in their places (their bytes judged by
// their lines of the list like any other; a rebuilt info file gives the record, so the
// merged name and the part count come from it), and the rebuilt files removed. The set's
// own files are never changed. The report of the first walk stays when they cannot be
// rebuilt.
SetReport mergeWithRebuiltFiles(SetReport report, const SetRecovery& recovery, const std::string& setFilePath,
                                const std::string& outputFolder)
{
    std::vector<RebuiltFile> rebuilt;
    FileProblem notRemoved;  // one a crash left; a name that stays fails the rebuild below
    for (const int32_t fileNumber : report.recovery.rebuildable) {
        rebuilt.push_back({fileNumber, rebuildingName(outputFolder, report.baseName, fileNumber)});
        removeRegularFileOrLink(rebuilt.back().path, notRemoved);
    }
    if (!rebuildSetFiles(recovery, report.baseName, rebuilt)) {
        report.recovery.rejected = report.recovery.rebuildable;
        return report;
    }
    // The second walk's failures and progress are the job's; the first's are healed.
    jobState.failedFiles.store(0, std::memory_order_relaxed);
    jobState.bytesMoved.store(0, std::memory_order_relaxed);
    SetReport healed = walkSet(setFilePath, &outputFolder, rebuilt);
    for (const RebuiltFile& file : rebuilt)
        removeRegularFileOrLink(file.path, notRemoved);
    healed.recovery = report.recovery;
    (mergeOutcomeOf(healed) == StatusOk ? healed.recovery.rebuilt : healed.recovery.rejected) =
        report.recovery.rebuildable;
    return healed;
}

// The length of part `partNumber`'s place in a layout of full parts of `fullSize`.
int64_t placeLength(const InfoRecord& record, int32_t partNumber, int64_t fullSize)
{
    return partNumber < record.partCount ? fullSize : record.fileSize - fullSize * (record.partCount - 1);
}

// The full part size of the layout rebuilt parts go into: the one the walk judged the parts
// by, or, when no full part opened, the length the recovery data records for a rebuilt one;
// -1 when neither tells it.
int64_t layoutFullSize(const SetPass& pass, const SetRecovery& recovery)
{
    const SetReport& report = pass.report;
    if (report.record.partCount == 1)
        return report.record.fileSize;
    if (report.fullPartSize > 0)
        return report.fullPartSize;
    for (const int32_t fileNumber : report.recovery.rebuildable) {
        if (fileNumber > 0 && fileNumber < report.record.partCount)
            return recoveryLengthOf(recovery, report.baseName, fileNumber);
    }
    return -1;
}

// Whether every part the walk wrote stands at its place in a layout of full parts of
// `fullSize`, none longer than its place, so that rebuilt parts can fill the others' places.
// A part whose copy failed midway may have moved the parts after it.
bool partsStandAtPlaces(const SetPass& pass, int64_t fullSize)
{
    const InfoRecord& record = pass.report.record;
    const int64_t lastLength = fullSize <= 0 ? 0 : placeLength(record, record.partCount, fullSize);
    if (lastLength <= 0 || lastLength > fullSize || pass.partCutShort ||
        (!pass.leavesHoles && pass.report.missingParts.count > 0))
        return false;
    int64_t next = 0;
    for (int32_t partNumber = 1; partNumber <= record.partCount; ++partNumber) {
        const int64_t size = pass.sizes[static_cast<std::size_t>(partNumber)];
        if (size < 0)
            continue;
        const int64_t at = pass.leavesHoles ? pass.places[static_cast<std::size_t>(partNumber)] : next;
        if (at != (partNumber - 1) * fullSize || size > placeLength(record, partNumber, fullSize))
            return false;
        next += size;
    }
    return true;
}

// The places of the parts the recovery data rebuilds.
std::vector<PlacedPart> placesOfRebuilt(const SetReport& report, int64_t fullSize)
{
    std::vector<PlacedPart> parts;
    for (const int32_t fileNumber : report.recovery.rebuildable)
        parts.push_back({fileNumber, static_cast<uint64_t>((fileNumber - 1) * fullSize),
                         static_cast<uint64_t>(placeLength(report.record, fileNumber, fullSize))});
    return parts;
}

// Writes zeros over places whose rebuilt bytes are not used, so that none stays in the
// merged file.
void emptyPlaces(SetPass& pass, const std::vector<PlacedPart>& parts)
{
    const std::string zeros(std::size_t{1} << 20, '\0');
    for (const PlacedPart& part : parts) {
        bool written = seekTo(pass.merged.file, static_cast<int64_t>(part.offset));
        for (uint64_t left = part.length; written && left > 0;) {
            const auto piece = static_cast<int64_t>(std::min<uint64_t>(left, zeros.size()));
            written = writeFully(pass.merged.file, zeros.data(), piece);
            left -= static_cast<uint64_t>(piece);
        }
        if (!written)
            settlePart(pass, {CopyWriteFailed, {FailureSystem, lastSystemError()}}, 0);
    }
}

// Takes the rebuilt parts, which match their recovery checksums, in their places: the set
// is then whole, as a walk over it with them in place would find it, but for those whose
// bytes differ from their lines, which count as changed and are not used.
void takeRebuiltParts(SetPass& pass, const std::vector<PlacedPart>& parts, const std::vector<PlacedVerdict>& verdicts)
{
    SetReport& report = pass.report;
    std::vector<PlacedPart> differing;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (judgeByList(pass.list, parts[i].fileNumber, verdicts[i].digest) == LineVerdict::Differs)
            differing.push_back(parts[i]);
    }
    report.missingParts = report.wrongSizeParts = report.changedParts = report.repeatedParts = PartList{};
    report.totalSize = report.record.fileSize;
    jobState.failedFiles.store(0, std::memory_order_relaxed);
    for (const PlacedPart& part : differing)
        report.changedParts.add(part.fileNumber);
    if (!differing.empty())
        noteFile(pass, partName(report.baseName, differing.front().fileNumber), {FailureNotAsSplit, 0});
    emptyPlaces(pass, differing);
    (differing.empty() ? report.recovery.rebuilt : report.recovery.rejected) = report.recovery.rebuildable;
    for (const PlacedPart& part : parts)
        jobState.bytesMoved.fetch_add(part.length, std::memory_order_relaxed);
}

// Whether the recovery data knows a file only from the info record, its checksums lost in
// every copy: its rebuilt bytes are judged by its line of the list alone, as the longer
// way's second walk judges them.
bool knowsFileWithoutChecksums(const SetRecovery& recovery)
{
    return std::any_of(recovery.set.files.begin(), recovery.set.files.end(),
                       [](const Par2FileEntry& entry) { return entry.judgedElsewhere; });
}

// Rebuilds the damaged parts into the places the walk left for them in the merged file.
// False, with nothing done, when the merge must take the longer way: the info file is
// among them, one is known without its checksums, one can be rebuilt only with its intact
// slices, or the parts the walk wrote do not stand at their places.
bool healInPlace(SetPass& pass, const SetRecovery& recovery)
{
    SetReport& report = pass.report;
    const std::vector<int32_t>& rebuildable = report.recovery.rebuildable;
    const int64_t fullSize = layoutFullSize(pass, recovery);
    if (std::find(rebuildable.begin(), rebuildable.end(), 0) != rebuildable.end() ||
        knowsFileWithoutChecksums(recovery) || !rebuildsDamagedWhole(report, recovery) ||
        !partsStandAtPlaces(pass, fullSize))
        return false;
    if (!ensureMergedFileOpen(pass))
        return true;
    const std::vector<PlacedPart> parts = placesOfRebuilt(report, fullSize);
    std::vector<PlacedVerdict> verdicts;
    const bool rebuilt =
        rebuildIntoPlaces(recovery, report.baseName, parts, pass.merged.file, pass.merged.name, verdicts);
    report.stopped = stopRequested();
    if (rebuilt && std::all_of(verdicts.begin(), verdicts.end(),
                               [](const PlacedVerdict& verdict) { return verdict.matchesRecovery; })) {
        takeRebuiltParts(pass, parts, verdicts);
    } else if (!report.stopped) {
        emptyPlaces(pass, parts);
        report.recovery.rejected = rebuildable;
    }
    return true;
}

// A merge: the walk, then, when it found damaged files the recovery data can rebuild, their
// rebuild into the places it left for them, or else the longer way of
// mergeWithRebuiltFiles.
SetReport mergeSet(const std::string& setFilePath, const std::string& outputFolder)
{
    SetReport report;
    SetPass pass(report, true);
    const bool walked = walkAndJudge(pass, setFilePath, &outputFolder);
    if (!report.stopped)
        judgeByRecovery(report);
    SetRecovery recovery;
    RecoveryReadAhead ahead;
    if (pass.recoveryAhead.valid())
        ahead = pass.recoveryAhead.get();
    const bool heals = worthHealing(report) &&
                       judgeSetRecovery(report, recovery, pass.leavesHoles ? &ahead : nullptr) &&
                       !report.recovery.rebuildable.empty() && !stopRequested();
    if (heals && walked && healInPlace(pass, recovery)) {
        finishPass(pass);
        return report;
    }
    if (walked)
        finishPass(pass);
    return heals ? mergeWithRebuiltFiles(report, recovery, setFilePath, outputFolder) : report;
}

SetReport keptReport;

}  // namespace

SetReport passOverSet(const std::string& setFilePath, const std::string* outputFolder)
{
    if (outputFolder != nullptr)
        return mergeSet(setFilePath, *outputFolder);
    SetReport report = walkSet(setFilePath, nullptr, {});
    judgeByRecovery(report);
    if (report.whole())
        judgeRecoveryOfWholeSet(report);
    SetRecovery recovery;
    if (worthHealing(report))
        judgeSetRecovery(report, recovery);
    return report;
}

SetReport checkPartSetWith(const std::string& setFilePath, const std::vector<RebuiltFile>& rebuilt)
{
    return walkSet(setFilePath, nullptr, rebuilt);
}

SetReport checkPartSet(const std::string& setFilePath)
{
    return passOverSet(setFilePath, nullptr);
}

StatusCode mergeOutcomeOf(const SetReport& report)
{
    if (report.recordCode != StatusOk)
        return report.recordCode;
    if (report.stopped)
        return StatusMergedNotWritten;
    if (report.destinationCode != StatusOk)
        return report.destinationCode;
    if (report.missingParts.count > 0 || report.listState == ListState::Unreadable)
        return StatusPartMissing;
    if (!report.partsSound() || (report.listRead() && !report.listCoversSet()))
        return StatusPartChanged;
    return report.mergedLength == report.record.fileSize ? StatusOk : StatusSizeMismatch;
}

const SetReport& lastSetReport()
{
    return keptReport;
}

void keepSetReport(SetReport report)
{
    keptReport = std::move(report);
}
