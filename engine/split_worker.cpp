#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/byte_copy.h"
#include "engine/checksum_list.h"
#include "engine/part_set.h"
#include "engine/worker_steps.h"
#include "engine/workers.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

// True when the input measured at the worker's open is not the file the checks passed:
// they admit no file above the size limit or below 2 bytes, and no part larger than it.
bool inputChangedSinceChecks(int64_t fileSize, uint32_t partSize)
{
    return fileSize > largestSplitFile || fileSize < 2 || fileSize < partSize;
}

// The checksum list while the parts are written. Digests arrive from the hashing threads in
// any order; a part's line is written once every part before it has its line or has
// failed, so the lines stand in part order and only the few parts in flight wait here.
struct ListInProgress {
    std::string baseName;
    ChecksumListWriter writer;
    std::vector<bool> failedParts;  // by part number; the worker's thread only
    int32_t nextLine = 1;
    std::mutex lock;                                // guards `arrived`
    std::map<int32_t, Sha256Digest> arrived;        // digests not yet written
};

void receiveDigest(ListInProgress& list, int32_t partNumber, const Sha256Digest& digest)
{
    const std::lock_guard<std::mutex> guard(list.lock);
    list.arrived[partNumber] = digest;
}

// Writes the lines of every part whose turn has come: parts written in full get a line,
// failed ones none.
void writeReadyLines(ListInProgress& list, int32_t partCount)
{
    const std::lock_guard<std::mutex> guard(list.lock);
    while (list.nextLine <= partCount) {
        const auto found = list.arrived.find(list.nextLine);
        if (list.failedParts[static_cast<std::size_t>(list.nextLine)]) {
            if (found != list.arrived.end())
                list.arrived.erase(found);
        } else if (found != list.arrived.end()) {
            addChecksumLine(list.writer, found->second, fileNameOf(partName(list.baseName, list.nextLine)));
            list.arrived.erase(found);
        } else {
            return;
        }
        ++list.nextLine;
    }
}

// Writes one part of `length` bytes from the input's position `start`, through the one
// handle that was checked when the part's name was opened, and hashes it on the way.
// `inputPosition` is where the input stands, -1 when that is not known; a copy in order
// needs no seek.
bool writePart(SystemFile input, int64_t& inputPosition, const std::string& inputPath, const std::string& name,
               int64_t start, int32_t length, HashPipeline& pipeline, int32_t partNumber)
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
        result = copyAndHash(input, &part, length, pipeline, partNumber, &jobState.bytesMoved);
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

// Writes parts 1 to partCount with their lines of the list; false when at least one could
// not be created in full. A part that fails is left as far as it was written, has no
// line, and the split goes on with the next.
bool writeParts(SystemFile input, const std::string& inputPath, ListInProgress& list, uint32_t partSize,
                const InfoRecord& record)
{
    jobState.bytesTotal.store(static_cast<uint64_t>(record.fileSize), std::memory_order_relaxed);
    const int32_t partCount = record.partCount;
    HashPipeline* pipeline = startHashPipeline(copyChunkSize, [&list](int32_t partNumber, const Sha256Digest& digest) {
        receiveDigest(list, partNumber, digest);
    });
    bool everyPartWritten = true;
    int64_t inputPosition = 0;
    for (int32_t partNumber = 1; partNumber <= partCount; ++partNumber) {
        const int64_t start = static_cast<int64_t>(partSize) * (partNumber - 1);
        const int64_t length = partNumber < partCount ? partSize : record.fileSize - start;
        if (!writePart(input, inputPosition, inputPath, partName(list.baseName, partNumber), start,
                       static_cast<int32_t>(length), *pipeline, partNumber)) {
            noteJobCode(StatusPartNotCreated);
            list.failedParts[static_cast<std::size_t>(partNumber)] = true;
            everyPartWritten = false;
        }
        writeReadyLines(list, partCount);
    }
    finishHashPipeline(pipeline);
    writeReadyLines(list, partCount);
    return everyPartWritten;
}

// Ends the list with the info file's line and closes it; false (with the failure noted)
// when the list could not be written in full.
bool finishList(ListInProgress& list, const InfoRecord& record)
{
    const std::string infoBytes = flipHighBits(plainInfoRecord(record));
    Sha256Hash hash;
    startSha256(hash);
    addToSha256(hash, infoBytes.data(), infoBytes.size());
    addChecksumLine(list.writer, finishSha256(hash), fileNameOf(infoName(list.baseName)));
    if (closeChecksumListWriter(list.writer))
        return true;
    noteFailedFile(list.writer.name, list.writer.problem);
    return false;
}

// Whether the split of the opened input may write its set: StatusOk, or the code the job
// ends with before any file is written.
StatusCode checkOpenedInput(const SystemFile& input, const std::string& inputPath, uint32_t partSize,
                            const std::string& baseName, const InfoRecord& record)
{
    if (!input.isOpen()) {
        noteFailedFile(inputPath, input.problem);
        return StatusInputMissing;
    }
    // No part can be made of zero bytes.
    if (partSize == 0)
        return StatusPartNotCreated;
    if (inputChangedSinceChecks(input.length, partSize))
        return StatusInputChanged;
    if (volumeLacksRoomFor(inputPath, input.length))
        return StatusNoSpace;
    if (mergeabilityOf(baseName, record) != Mergeability::Mergeable)
        return StatusInfoNotCreated;
    return StatusOk;
}

// Writes the info file, the last file of the set, once the parts are written; the job's
// final code.
StatusCode writeInfoAfterParts(const std::string& baseName, const InfoRecord& record,
                               const FileIdentity& inputIdentity, bool partsWritten)
{
    FileProblem infoProblem;
    if (writeInfoFile(baseName, record, &inputIdentity, &infoProblem) != StatusOk) {
        noteFailedFile(infoName(baseName), infoProblem);
        return StatusInfoNotCreated;
    }
    return partsWritten ? StatusOk : StatusPartNotCreated;
}

// Writes the set of the checked input: removes an earlier info file and list of these
// names, then writes the parts, the list and the info file, in this order, so that a split
// that stops before its end leaves no info file. The job's final code.
StatusCode writeSet(SystemFile input, const std::string& inputPath, const std::string& baseName, uint32_t partSize,
                    const InfoRecord& record)
{
    removeRegularFileOrLink(infoName(baseName));
    removeRegularFileOrLink(checksumListName(baseName));

    ListInProgress list;
    list.baseName = baseName;
    list.failedParts.assign(static_cast<std::size_t>(record.partCount) + 1, false);
    const bool listOpened = openChecksumListForWriting(list.writer, checksumListName(baseName), &input.identity);
    if (!listOpened)
        noteFailedFile(list.writer.name, list.writer.problem);
    const bool partsWritten = writeParts(input, inputPath, list, partSize, record);
    // A set whose list is not whole gets no info file: it would merge without its proof.
    if (!listOpened || !finishList(list, record))
        return StatusInfoNotCreated;
    return writeInfoAfterParts(baseName, record, input.identity, partsWritten);
}

}  // namespace

uint32_t splitWorker(void* argument)
{
    beginSplitJob();

    auto* request = static_cast<SplitRequest*>(argument);
    const std::string inputPath = request->path;
    const uint32_t partSize = request->partSize;
    releaseSplitRequest(request);

    SystemFile input = openForReading(inputPath);
    const SplitNames names = splitNamesOf(inputPath);
    const auto fileSize = static_cast<int32_t>(input.length);
    const InfoRecord record{partCountFor(fileSize, partSize), names.extension, fileSize};
    StatusCode code = checkOpenedInput(input, inputPath, partSize, names.baseName, record);
    if (code == StatusOk)
        code = writeSet(input, inputPath, names.baseName, partSize, record);
    closeFile(input);
    endJob(code);
    return 0;
}
