#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/byte_copy.h"
#include "engine/part_set.h"
#include "engine/worker_steps.h"
#include "engine/workers.h"

namespace {

// True when the input measured at the worker's open is not the file the checks passed: it
// differs in any way from the size they measured (-1: not measured), or leaves the limits
// they apply, none above the size limit or below 2 bytes and no part larger than it.
bool inputChangedSinceChecks(int64_t fileSize, int64_t checkedSize, uint32_t partSize)
{
    if (checkedSize >= 0 && fileSize != checkedSize)
        return true;
    return fileSize > largestSplitFile || fileSize < 2 || fileSize < partSize;
}

// Writes one part of `length` bytes from the input's position `start`, through the one
// handle that was checked when the part's name was opened. `inputPosition` is where the
// input stands, -1 when that is not known; a copy in order needs no seek.
bool writePart(SystemFile input, int64_t& inputPosition, const std::string& inputPath, const std::string& name,
               int64_t start, int32_t length)
{
    SystemFile part = openForWriting(name, WriteMode::Replace, &input.identity);
    if (!part.isOpen()) {
        noteFailedFile(name, part.problem);
        return false;
    }
    CopyResult result;
    if (inputPosition != start && !seekTo(input, start))
        result = {CopyReadFailed, {FailureSystem, lastSystemError()}};
    else
        result = copyOpenRange(input, part, length, &jobState.bytesMoved);
    inputPosition = result.outcome == CopyComplete ? start + length : -1;

    const bool closed = closeFile(part);
    const int32_t closeError = lastSystemError();
    if (result.outcome == CopyReadFailed)
        noteFailedFile(inputPath, result.problem);
    else if (result.outcome == CopyWriteFailed)
        noteFailedFile(name, result.problem);
    else if (!closed)
        noteFailedFile(name, FailureSystem, closeError);
    return result.outcome == CopyComplete && closed;
}

// Writes parts 1 to partCount; false when at least one could not be created in full. A
// part that fails is left as far as it was written, and the split goes on with the next.
bool writeParts(SystemFile input, const std::string& inputPath, const std::string& baseName, uint32_t partSize,
                const InfoRecord& record)
{
    jobState.bytesTotal.store(static_cast<uint64_t>(record.fileSize), std::memory_order_relaxed);
    bool everyPartWritten = true;
    int64_t inputPosition = 0;
    for (int32_t partNumber = 1; partNumber <= record.partCount && !stopRequested(); ++partNumber) {
        const int64_t start = static_cast<int64_t>(partSize) * (partNumber - 1);
        const int64_t length = partNumber < record.partCount ? partSize : record.fileSize - start;
        if (!writePart(input, inputPosition, inputPath, partName(baseName, partNumber), start,
                       static_cast<int32_t>(length))) {
            noteJobCode(StatusPartNotCreated);
            everyPartWritten = false;
        }
    }
    return everyPartWritten;
}

// Whether the split of the opened input may write its set: StatusOk, or the code the job
// ends with before any file is written.
StatusCode checkOpenedInput(const SystemFile& input, const std::string& inputPath, uint32_t partSize,
                            int64_t checkedSize, const std::string& baseName, const InfoRecord& record)
{
    if (!input.isOpen()) {
        noteFailedFile(inputPath, input.problem);
        return StatusInputMissing;
    }
    // No part can be made of zero bytes.
    if (partSize == 0)
        return StatusPartNotCreated;
    if (inputChangedSinceChecks(input.length, checkedSize, partSize))
        return StatusInputChanged;
    if (volumeLacksRoomFor(partName(baseName, 1), input.length))
        return StatusNoSpace;
    if (mergeabilityOf(baseName, record) != Mergeability::Mergeable)
        return StatusInfoNotCreated;
    return StatusOk;
}

// Writes the info file, the last file of the set, once the parts are written; the job's
// final code. A split asked to stop writes none.
StatusCode writeInfoAfterParts(const std::string& baseName, const InfoRecord& record,
                               const FileIdentity& inputIdentity, bool partsWritten)
{
    if (stopRequested())
        return StatusInfoNotCreated;
    FileProblem infoProblem;
    if (writeInfoFile(baseName, record, &inputIdentity, &infoProblem) != StatusOk) {
        noteFailedFile(infoName(baseName), infoProblem);
        return StatusInfoNotCreated;
    }
    return partsWritten ? StatusOk : StatusPartNotCreated;
}

}  // namespace

uint32_t splitWorker(void* argument)
{
    beginSplitJob();

    auto* request = static_cast<SplitRequest*>(argument);
    const std::string inputPath = request->path;
    const uint32_t partSize = request->partSize;
    const int64_t checkedSize = request->checkedSize;
    const std::string outputFolder = request->outputFolder;
    releaseSplitRequest(request);

    SystemFile input = openForReading(inputPath);
    SplitNames names = splitNamesOf(inputPath);
    names.baseName = placedIn(outputFolder, names.baseName);
    const auto fileSize = static_cast<int32_t>(input.length);
    const InfoRecord record{partCountFor(fileSize, partSize), names.extension, fileSize};
    StatusCode code = checkOpenedInput(input, inputPath, partSize, checkedSize, names.baseName, record);
    const bool partsWritten = code == StatusOk && writeParts(input, inputPath, names.baseName, partSize, record);
    closeFile(input);
    if (code == StatusOk)
        code = writeInfoAfterParts(names.baseName, record, input.identity, partsWritten);
    endJob(code);
    return 0;
}
