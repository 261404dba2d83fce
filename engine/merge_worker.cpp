#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/byte_copy.h"
#include "engine/part_set.h"
#include "engine/worker_steps.h"
#include "engine/workers.h"

#include <climits>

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

// Appends one part; StatusMergedNotWritten ends the merge, StatusPartMissing marks a part
// that cannot be opened or read in full, StatusOk a part appended whole.
StatusCode appendPart(const std::string& name, MergedFile& merged)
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
    const auto partLength = static_cast<int32_t>(part.length > INT32_MAX ? INT32_MAX : part.length);
    const CopyResult result = copyOpenRange(part, merged.file, partLength, &jobState.bytesMoved);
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
// at once; a part that cannot be opened or read in full gives StatusPartMissing.
StatusCode appendParts(const std::string& baseName, MergedFile& merged, int32_t partCount)
{
    StatusCode code = StatusOk;
    for (int32_t partNumber = 1; partNumber <= partCount && !stopRequested(); ++partNumber) {
        const StatusCode partCode = appendPart(partName(baseName, partNumber), merged);
        if (partCode == StatusMergedNotWritten)
            return partCode;
        if (partCode == StatusPartMissing) {
            code = partCode;
            noteJobCode(code);
        }
    }
    return code;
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
    const StatusCode infoCode = readInfoFile(baseName, record, &infoProblem);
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

    FileProblem removalProblem;
    if (!removeRegularFileOrLink(merged.name, removalProblem)) {
        noteFailedFile(merged.name, FailureNotRemoved, removalProblem.error);
        endJob(StatusMergedNotWritten);
        return 0;
    }
    StatusCode code = appendParts(baseName, merged, record.partCount);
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
    endJob(finishMergedFile(merged, code, record.fileSize));
    return 0;
}
