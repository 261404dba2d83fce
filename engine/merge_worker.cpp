#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/byte_copy.h"
#include "engine/checksum_list.h"
#include "engine/hash_pipeline.h"
#include "engine/part_set.h"
#include "engine/set_check.h"
#include "engine/worker_steps.h"
#include "engine/workers.h"

#include <climits>
#include <mutex>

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
    std::mutex lock;          // guards `list` and `changedParts`, which the hashing threads use
    PartList changedParts;    // parts the list does not vouch for, or that repeat another part
    int64_t fullPartSize = -1;
    int64_t totalLength = 0;
    int32_t firstOutOfLayout = 0;  // the first part whose length breaks the layout, or 0
    PartIdentities identities;  // of the parts that opened
};

// Judges a part's digest against its line of the list, on whichever thread hashed it.
void receivePartDigest(PartChecks& checks, int32_t partNumber, const Sha256Digest& digest)
{
    const std::lock_guard<std::mutex> guard(checks.lock);
    if (checks.list.found && !listVouchesFor(checks.list, partNumber, digest))
        checks.changedParts.add(partNumber);
}

void tallyLayout(PartChecks& checks, int32_t partNumber, int64_t length, bool isLast)
{
    if (checks.fullPartSize < 0 && !isLast)
        checks.fullPartSize = length;
    checks.totalLength += length;
    if (checks.firstOutOfLayout == 0 && !partSizeFitsLayout(length, checks.fullPartSize, isLast))
        checks.firstOutOfLayout = partNumber;
}

// Appends one part, hashing the very bytes that go into the merged file. StatusMergedNotWritten
// ends the merge, StatusPartMissing marks a part that cannot be opened or read in full, or that
// is the merged file itself; StatusOk a part appended whole.
StatusCode appendPart(const std::string& name, int32_t partNumber, bool isLast, MergedFile& merged,
                      PartChecks& checks, HashPipeline& pipeline)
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
    // As cat refuses an input that is its output: the merged file is never read as a part.
    if (part.identity == merged.file.identity) {
        closeFile(part);
        noteFailedFile(name, FailureIsMergedFile);
        return StatusPartMissing;
    }
    notePartIdentity(checks.identities, part.identity, partNumber);
    tallyLayout(checks, partNumber, part.length, isLast);
    const auto partLength = static_cast<int32_t>(part.length > INT32_MAX ? INT32_MAX : part.length);
    // Without a list there is nothing to compare a digest with: the system copies alone.
    const CopyResult result = checks.list.found ? copyAndHash(part, &merged.file, partLength, pipeline, partNumber,
                                                              &jobState.bytesMoved)
                                                : copyOpenRange(part, merged.file, partLength, &jobState.bytesMoved);
    closeFile(part);
    if (result.outcome == CopyWriteFailed) {
        noteFailedFile(merged.name, result.problem);
        return StatusMergedNotWritten;
    }
    if (result.outcome == CopyReadFailed) {
        noteFailedFile(name, result.problem);
        return StatusPartMissing;
    }
    return StatusOk;
}

// Appends parts 1 to partCount to the merged file, in order. StatusMergedNotWritten ends
// at once; a part that cannot be opened or read in full gives StatusPartMissing. Every
// digest has been judged when it returns.
StatusCode appendParts(const std::string& baseName, MergedFile& merged, int32_t partCount, PartChecks& checks)
{
    HashPipeline* pipeline = startHashPipeline(copyChunkSize, [&checks](int32_t partNumber, const Sha256Digest& digest) {
        receivePartDigest(checks, partNumber, digest);
    });
    StatusCode code = StatusOk;
    for (int32_t partNumber = 1; partNumber <= partCount && code != StatusMergedNotWritten; ++partNumber) {
        const StatusCode partCode =
            appendPart(partName(baseName, partNumber), partNumber, partNumber == partCount, merged, checks, *pipeline);
        if (partCode == StatusMergedNotWritten)
            code = partCode;
        if (partCode == StatusPartMissing) {
            code = partCode;
            noteJobCode(code);
        }
    }
    finishHashPipeline(pipeline);
    return code;
}

// StatusPartChanged when a part or the info file is not as it was split: the list does not
// vouch for it, the lengths break the layout, or two parts are one file. The first such
// file is noted.
StatusCode judgeParts(const std::string& baseName, PartChecks& checks, const InfoRecord& record,
                      bool infoVouchedFor)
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

    auto* pathCopy = static_cast<char*>(argument);
    const std::string path = pathCopy;
    releasePathCopy(pathCopy);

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
    if (volumeLacksRoomFor(path, record.fileSize)) {
        endJob(StatusNoSpace);
        return 0;
    }

    PartChecks checks;
    checks.list = readChecksumList(baseName, record.partCount);
    reserveIdentities(checks.identities, record.partCount);
    MergedFile merged{mergedName(baseName, record.extension), {}};
    removeRegularFileOrLink(merged.name);
    StatusCode code = appendParts(baseName, merged, record.partCount, checks);
    const bool infoVouchedFor = !checks.list.found || listVouchesFor(checks.list, 0, infoDigest);
    closeChecksumList(checks.list);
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
