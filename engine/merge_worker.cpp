#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/batch_hasher.h"
#include "engine/byte_copy.h"
#include "engine/checksum_list.h"
#include "engine/part_threads.h"
#include "engine/part_set.h"
#include "engine/set_check.h"
#include "engine/worker_steps.h"
#include "engine/workers.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The merged file while the parts are appended. It is created with the first part that
// opens, as a new regular file: the way was cleared before, and a name that is still
// taken by anything is never written through.
struct MergedFile {
    std::string name;
    SystemFile file;
};

// Makes sure the merged file is open; false (with the failure noted) when it cannot be
// created.
bool ensureMergedFileOpen(MergedFile& merged)
{
    if (merged.file.isOpen())
        return true;
    merged.file = openForWriting(merged.name, WriteMode::CreateNew);
    if (merged.file.isOpen())
        return true;
    noteFailedFile(merged.name, merged.file.problem);
    return false;
}

// What a merge learns of the parts besides their bytes: whether the set's list vouches
// for each, whether they keep the layout, and which files they are.
struct PartChecks {
    ChecksumList list;
    std::mutex lock;        // guards `list`, `changedParts` and `identities` against the two copying threads
    PartList changedParts;  // parts the list does not vouch for, or that repeat another part
    int64_t fullPartSize = -1;
    int64_t totalLength = 0;
    int32_t firstOutOfLayout = 0;  // the first part whose length breaks the layout, or 0
    PartIdentities identities;     // of the parts that opened
};

// Judges a part's digest against its line of the list; either copying thread may call it.
void judgeDigest(PartChecks& checks, int32_t partNumber, const Sha256Digest& digest)
{
    const std::lock_guard<std::mutex> guard(checks.lock);
    if (!listVouchesFor(checks.list, partNumber, digest))
        checks.changedParts.add(partNumber);
}

// Tallies the lengths of the parts, in part order, against the layout.
void tallyLayout(PartChecks& checks, int32_t partNumber, int64_t length, bool isLast)
{
    if (checks.fullPartSize < 0 && !isLast)
        checks.fullPartSize = length;
    checks.totalLength += length;
    if (checks.firstOutOfLayout == 0 && !partSizeFitsLayout(length, checks.fullPartSize, isLast))
        checks.firstOutOfLayout = partNumber;
}

// Takes an opened part for the copy: false (with the failure noted, and the part closed)
// when it is the merged file itself, which, as cat refuses an input that is its output,
// is never read as a part.
bool acceptPart(SystemFile& part, const std::string& name, int32_t partNumber, const MergedFile& merged,
                PartChecks& checks)
{
    if (part.identity == merged.file.identity) {
        closeFile(part);
        noteFailedFile(name, FailureIsMergedFile);
        return false;
    }
    const std::lock_guard<std::mutex> guard(checks.lock);
    notePartIdentity(checks.identities, part.identity, partNumber);
    return true;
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

// Copies `length` bytes of an open part through `out`, which stands where the part belongs
// in the merged file. With a list, the bytes written are hashed from the same buffer and
// judged: by the batch's hashing thread when a `hasher` is given and the part fits a batch,
// here otherwise; without a list, the system copies them alone. StatusMergedNotWritten,
// StatusPartMissing (a part that ended early or failed) or StatusOk, failures noted.
StatusCode copyPartInto(SystemFile part, const std::string& name, int32_t partNumber, int64_t length, SystemFile out,
                        const std::string& mergedName, PartChecks& checks, char* buffer, BatchHasher* hasher = nullptr)
{
    const auto byteCount = static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length);
    const bool batched = checks.list.found && hasher != nullptr && byteCount <= batchCapacity;
    Sha256Digest digest;
    CopyResult result;
    if (batched)
        result = copyIntoBatch(part, out, byteCount, partNumber, *hasher);
    else if (checks.list.found)
        result = copyAndHash(part, &out, byteCount, buffer, digest, &jobState.bytesMoved);
    else
        result = copyOpenRange(part, out, byteCount, &jobState.bytesMoved);
    if (result.outcome == CopyWriteFailed) {
        noteFailedFile(mergedName, result.problem);
        return StatusMergedNotWritten;
    }
    if (result.outcome == CopyReadFailed) {
        noteFailedFile(name, result.problem);
        return StatusPartMissing;
    }
    // A copy stopped on request is not judged: the merge discards its file.
    if (checks.list.found && !batched && result.outcome != CopyStopped)
        judgeDigest(checks, partNumber, digest);
    return StatusOk;
}

// Appends one part at the merged file's end. StatusMergedNotWritten ends the merge,
// StatusPartMissing marks a part that cannot be opened or read in full, or that is the
// merged file itself; StatusOk a part appended whole.
StatusCode appendPart(const std::string& name, int32_t partNumber, bool isLast, MergedFile& merged, PartChecks& checks,
                      char* buffer, BatchHasher* hasher)
{
    SystemFile part = openForReading(name);
    if (!part.isOpen()) {
        noteFailedFile(name, part.problem);
        return StatusPartMissing;
    }
    if (!ensureMergedFileOpen(merged)) {
        closeFile(part);
        return StatusMergedNotWritten;
    }
    if (!acceptPart(part, name, partNumber, merged, checks))
        return StatusPartMissing;
    tallyLayout(checks, partNumber, part.length, isLast);
    const StatusCode code =
        copyPartInto(part, name, partNumber, part.length, merged.file, merged.name, checks, buffer, hasher);
    closeFile(part);
    return code;
}

// Appends parts 1 to partCount one after another; with a list, their digests are made on
// a batch's hashing thread. StatusMergedNotWritten ends at once; a part that cannot be
// opened or read in full gives StatusPartMissing.
StatusCode appendPartsInOrder(const std::string& baseName, MergedFile& merged, int32_t partCount, PartChecks& checks)
{
    const std::unique_ptr<char[]> buffer(new char[copyChunkSize]);
    BatchHasher* hasher = checks.list.found
                              ? startBatchHasher([&checks](int32_t partNumber, const Sha256Digest& digest) {
                                    judgeDigest(checks, partNumber, digest);
                                })
                              : nullptr;
    StatusCode code = StatusOk;
    for (int32_t partNumber = 1; partNumber <= partCount && !stopRequested(); ++partNumber) {
        const StatusCode partCode = appendPart(partName(baseName, partNumber), partNumber, partNumber == partCount,
                                               merged, checks, buffer.get(), hasher);
        if (partCode == StatusMergedNotWritten) {
            code = partCode;
            break;
        }
        if (partCode == StatusPartMissing) {
            code = partCode;
            noteJobCode(code);
        }
    }
    if (hasher != nullptr)
        finishBatchHasher(hasher);
    return code;
}

// Where each part goes in the merged file, measured before the copy: -1 for a part that
// cannot be opened (noted), which takes no room.
struct PartPlaces {
    std::vector<int64_t> offsets;
    std::vector<int64_t> lengths;
    bool anyPart = false;
};

PartPlaces placeParts(const std::string& baseName, int32_t partCount, PartChecks& checks)
{
    PartPlaces places{std::vector<int64_t>(static_cast<std::size_t>(partCount) + 1, -1),
                      std::vector<int64_t>(static_cast<std::size_t>(partCount) + 1, -1), false};
    int64_t offset = 0;
    for (int32_t partNumber = 1; partNumber <= partCount; ++partNumber) {
        const std::string name = partName(baseName, partNumber);
        SystemFile part = openForReading(name);
        if (!part.isOpen()) {
            noteFailedFile(name, part.problem);
            continue;
        }
        closeFile(part);
        places.offsets[static_cast<std::size_t>(partNumber)] = offset;
        places.lengths[static_cast<std::size_t>(partNumber)] = part.length;
        offset += part.length;
        places.anyPart = true;
        tallyLayout(checks, partNumber, part.length, partNumber == partCount);
    }
    return places;
}

// Copies the parts two at a time, each to the place measured for it, through two handles on
// the merged file. The same codes as appendPartsInOrder.
StatusCode appendPartsTwoAtATime(const std::string& baseName, MergedFile& merged, int32_t partCount, PartChecks& checks)
{
    const PartPlaces places = placeParts(baseName, partCount, checks);
    StatusCode code = StatusOk;
    if (std::find(places.offsets.begin() + 1, places.offsets.end(), -1) != places.offsets.end()) {
        code = StatusPartMissing;
        noteJobCode(code);
    }
    if (!places.anyPart)
        return code;
    if (!ensureMergedFileOpen(merged))
        return StatusMergedNotWritten;
    // The second handle must lead to the file just made, which is still empty.
    SystemFile outs[2] = {merged.file, openForWriting(merged.name, WriteMode::Replace)};
    if (!outs[1].isOpen() || !(outs[1].identity == merged.file.identity)) {
        noteFailedFile(merged.name, outs[1].isOpen() ? FileProblem{FailureNotRegular, 0} : outs[1].problem);
        if (outs[1].isOpen())
            closeFile(outs[1]);
        return StatusMergedNotWritten;
    }
    std::unique_ptr<char[]> buffers[2] = {std::unique_ptr<char[]>(new char[copyChunkSize]),
                                          std::unique_ptr<char[]>(new char[copyChunkSize])};
    std::atomic<bool> partMissing{false};
    std::atomic<bool> mergedFailed{false};
    forEachPartOnTwoThreads(partCount, [&](int thread, int32_t partNumber) {
        if (stopRequested())
            return false;
        const auto slot = static_cast<std::size_t>(partNumber);
        if (places.offsets[slot] < 0)
            return true;
        const std::string name = partName(baseName, partNumber);
        SystemFile part = openForReading(name);
        if (!part.isOpen()) {
            noteFailedFile(name, part.problem);
            partMissing.store(true);
            return true;
        }
        if (!acceptPart(part, name, partNumber, merged, checks)) {
            partMissing.store(true);
            return true;
        }
        StatusCode partCode = StatusMergedNotWritten;
        if (seekTo(outs[thread], places.offsets[slot]))
            partCode = copyPartInto(part, name, partNumber, places.lengths[slot], outs[thread], merged.name, checks,
                                    buffers[thread].get());
        else
            noteFailedFile(merged.name, FailureSystem, lastSystemError());
        closeFile(part);
        if (partCode == StatusPartMissing)
            partMissing.store(true);
        if (partCode != StatusMergedNotWritten)
            return true;
        mergedFailed.store(true);
        return false;
    });
    if (!closeFile(outs[1])) {
        noteFailedFile(merged.name, FailureSystem, lastSystemError());
        mergedFailed.store(true);
    }
    if (mergedFailed.load())
        return StatusMergedNotWritten;
    if (partMissing.load()) {
        code = StatusPartMissing;
        noteJobCode(code);
    }
    return code;
}

// Appends parts 1 to partCount: two at a time when they are large and have a list to be
// hashed for, one after another otherwise.
StatusCode appendParts(const std::string& baseName, MergedFile& merged, const InfoRecord& record, PartChecks& checks)
{
    const bool largeParts = record.partCount > 1 && record.fileSize / record.partCount >= parallelPartSize;
    if (checks.list.found && largeParts)
        return appendPartsTwoAtATime(baseName, merged, record.partCount, checks);
    return appendPartsInOrder(baseName, merged, record.partCount, checks);
}

// StatusPartChanged when a part or the info file is not as it was split: the list does not
// vouch for it, the lengths break the layout, or two parts are one file. The first such
// file is noted.
StatusCode judgeParts(const std::string& baseName, PartChecks& checks, const InfoRecord& record, bool infoVouchedFor)
{
    findRepeatedParts(checks.identities, checks.changedParts);
    if (!checks.changedParts.first.empty()) {
        noteFailedFile(partName(baseName, checks.changedParts.first.front()), FailureNotAsSplit);
        return StatusPartChanged;
    }
    if (!infoVouchedFor) {
        noteFailedFile(infoName(baseName), FailureNotAsSplit);
        return StatusPartChanged;
    }
    if (checks.firstOutOfLayout != 0) {
        noteFailedFile(partName(baseName, checks.firstOutOfLayout), FailureNotAsSplit);
        return StatusPartChanged;
    }
    return checks.totalLength == record.fileSize ? StatusOk : StatusPartChanged;
}

// Closes and removes the merged file this merge made, unless its name has come to lead to
// another file meanwhile.
void discardMergedFile(MergedFile& merged)
{
    if (!merged.file.isOpen())
        return;
    const FileIdentity made = merged.file.identity;
    closeFile(merged.file);
    removeFileIfIdentical(merged.name, made);
}

// Closes the merged file, if one was made, and judges its length against the record.
StatusCode finishMergedFile(MergedFile& merged, StatusCode code, int32_t fileSize)
{
    if (!merged.file.isOpen())
        return code;
    const int64_t length = currentLength(merged.file);
    if (!closeFile(merged.file)) {
        noteFailedFile(merged.name, FailureSystem, lastSystemError());
        return StatusMergedNotWritten;
    }
    if (code == StatusOk && length != fileSize)
        return StatusSizeMismatch;
    return code;
}

}  // namespace

uint32_t mergeWorker(void* argument)
{
    beginMergeJob();

    auto* request = static_cast<MergeRequest*>(argument);
    const std::string path = request->path;
    const std::string outputFolder = request->outputFolder;
    releaseMergeRequest(request);

    std::string baseName;
    const StatusCode nameCode = baseNameOfSetFile(path, baseName);
    if (nameCode != StatusOk) {
        endJob(nameCode);
        return 0;
    }
    InfoRecord record;
    FileProblem infoProblem;
    Sha256Digest infoDigest;
    const StatusCode infoCode = readInfoFile(baseName, record, &infoProblem, &infoDigest);
    if (infoCode != StatusOk) {
        if (infoCode == StatusInfoMissing)
            noteFailedFile(infoName(baseName), infoProblem);
        endJob(infoCode);
        return 0;
    }
    jobState.bytesTotal.store(static_cast<uint64_t>(record.fileSize), std::memory_order_relaxed);
    MergedFile merged{placedIn(outputFolder, mergedName(baseName, record.extension)), {}};
    if (volumeLacksRoomFor(merged.name, record.fileSize)) {
        endJob(StatusNoSpace);
        return 0;
    }

    PartChecks checks;
    checks.list = readChecksumList(baseName, record.partCount);
    reserveIdentities(checks.identities, record.partCount);
    FileProblem removalProblem;
    if (!removeRegularFileOrLink(merged.name, removalProblem)) {
        closeChecksumList(checks.list);
        noteFailedFile(merged.name, FailureNotRemoved, removalProblem.error);
        endJob(StatusMergedNotWritten);
        return 0;
    }
    StatusCode code = appendParts(baseName, merged, record, checks);
    const bool infoVouchedFor = !checks.list.found || listVouchesFor(checks.list, 0, infoDigest);
    closeChecksumList(checks.list);
    if (stopRequested()) {
        discardMergedFile(merged);
        endJob(StatusMergedNotWritten);
        return 0;
    }
    if (code == StatusMergedNotWritten) {
        closeFile(merged.file);
        endJob(code);
        return 0;
    }
    if (code == StatusOk)
        code = judgeParts(baseName, checks, record, infoVouchedFor);
    code = finishMergedFile(merged, code, record.fileSize);
    if (code == StatusOk && checks.list.found)
        jobState.checksumsChecked.store(true, std::memory_order_relaxed);
    endJob(code);
    return 0;
}
