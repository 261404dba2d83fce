#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/byte_copy.h"
#include "engine/part_set.h"
#include "engine/worker_steps.h"
#include "engine/workers.h"

#include <cmath>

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
                int32_t fileSize, int32_t partCount)
{
    bool everyPartWritten = true;
    int64_t inputPosition = 0;
    for (int32_t partNumber = 1; partNumber <= partCount && !stopRequested(); ++partNumber) {
        const int64_t start = static_cast<int64_t>(partSize) * (partNumber - 1);
        const int64_t length = partNumber < partCount ? partSize : fileSize - start;
        if (!writePart(input, inputPosition, inputPath, partName(baseName, partNumber), start,
                       static_cast<int32_t>(length))) {
            noteJobCode(StatusPartNotCreated);
            everyPartWritten = false;
        }
    }
    return everyPartWritten;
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
    if (!input.isOpen()) {
        noteFailedFile(inputPath, input.problem);
        endJob(StatusInputMissing);
        return 0;
    }
    // No part can be made of zero bytes; nothing is written.
    if (partSize == 0) {
        closeFile(input);
        endJob(StatusPartNotCreated);
        return 0;
    }
    if (inputChangedSinceChecks(input.length, checkedSize, partSize)) {
        closeFile(input);
        endJob(StatusInputChanged);
        return 0;
    }
    const auto fileSize = static_cast<int32_t>(input.length);
    jobState.bytesTotal.store(static_cast<uint64_t>(fileSize), std::memory_order_relaxed);

    SplitNames names = splitNamesOf(inputPath);
    names.baseName = placedIn(outputFolder, names.baseName);
    if (volumeLacksRoomFor(partName(names.baseName, 1), fileSize)) {
        closeFile(input);
        endJob(StatusNoSpace);
        return 0;
    }

    const auto partCount = static_cast<int32_t>(std::ceil(static_cast<double>(fileSize) / partSize));
    const InfoRecord record{partCount, names.extension, fileSize};
    if (!recordReadsBack(record) || !setNamesFit(names.baseName, record)) {
        closeFile(input);
        endJob(StatusInfoNotCreated);
        return 0;
    }

    const bool partsWritten = writeParts(input, inputPath, names.baseName, partSize, fileSize, partCount);
    const FileIdentity inputIdentity = input.identity;
    closeFile(input);
    if (stopRequested()) {
        endJob(StatusInfoNotCreated);
        return 0;
    }

    FileProblem infoProblem;
    if (writeInfoFile(names.baseName, record, &inputIdentity, &infoProblem) != StatusOk) {
        noteFailedFile(infoName(names.baseName), infoProblem);
        endJob(StatusInfoNotCreated);
        return 0;
    }
    endJob(partsWritten ? StatusOk : StatusPartNotCreated);
    return 0;
}
