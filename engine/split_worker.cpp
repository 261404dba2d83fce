#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/byte_copy.h"
#include "engine/checksum_list.h"
#include "engine/part_threads.h"
#include "engine/part_set.h"
#include "engine/set_pass.h"
#include "engine/set_repair.h"
#include "engine/split_recovery.h"
#include "engine/worker_steps.h"
#include "engine/workers.h"

#include <memory>
#include <vector>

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

// What the split writes: the set of `record`, in parts of `partSize` bytes, from the input.
struct SetToWrite {
    std::string inputPath;
    std::string baseName;
    uint32_t partSize;
    InfoRecord record;
    std::string infoBytes;       // the info file's, built once to check, hash and write
    int32_t recoverySlices = 0;  // recovery files after the list (split_recovery.h); 0: none
};

// One thread's side of the split: its own handle on the input, where that stands (-1 when
// not known; a copy in order needs no seek), and its buffer.
struct PartWriter {
    SystemFile input;
    int64_t inputPosition = 0;
    std::unique_ptr<char[]> buffer{new char[copyChunkSize]};
};

// Writes one part of `length` bytes from the input's position `start`, through the one
// handle that was checked when the part's name was opened, with the digest of the bytes
// written; false (with the failure noted) when it could not be written in full.
bool writePart(PartWriter& writer, const std::string& inputPath, const std::string& name, int64_t start, int32_t length,
               Sha256Digest& digest)
{
    SystemFile part = openForWriting(name, WriteMode::Replace, &writer.input.identity);
    if (!part.isOpen()) {
        noteFailedFile(name, part.problem);
        return false;
    }
    CopyResult result;
    if (writer.inputPosition != start && !seekTo(writer.input, start))
        result = {CopyReadFailed, {FailureSystem, lastSystemError()}};
    else
        result = copyAndHash(writer.input, &part, length, writer.buffer.get(), digest, &jobState.bytesMoved);
    writer.inputPosition = result.outcome == CopyComplete ? start + length : -1;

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

// Writes part `partNumber` of the set; a part that fails counts the split as
// StatusPartNotCreated and is left as far as it was written.
bool writePartNumber(PartWriter& writer, const SetToWrite& set, int32_t partNumber, Sha256Digest& digest)
{
    const int64_t start = static_cast<int64_t>(set.partSize) * (partNumber - 1);
    const int64_t length = partNumber < set.record.partCount ? set.partSize : set.record.fileSize - start;
    if (writePart(writer, set.inputPath, partName(set.baseName, partNumber), start, static_cast<int32_t>(length),
                  digest))
        return true;
    noteJobCode(StatusPartNotCreated);
    return false;
}

void addPartLine(ChecksumListWriter& list, const SetToWrite& set, int32_t partNumber, const Sha256Digest& digest)
{
    addChecksumLine(list, digest, fileNameOf(partName(set.baseName, partNumber)));
}

// Writes the parts one after another, each part's line as soon as it is written in full;
// false when at least one could not be.
bool writePartsInOrder(PartWriter& writer, const SetToWrite& set, ChecksumListWriter& list)
{
    bool everyPartWritten = true;
    for (int32_t partNumber = 1; partNumber <= set.record.partCount && !stopRequested(); ++partNumber) {
        Sha256Digest digest;
        if (writePartNumber(writer, set, partNumber, digest))
            addPartLine(list, set, partNumber, digest);
        else
            everyPartWritten = false;
    }
    return everyPartWritten;
}

// Writes the parts two at a time, one through each writer, then the lines of those written
// in full, in part order; false when at least one could not be written.
bool writePartsTwoAtATime(PartWriter (&writers)[2], const SetToWrite& set, ChecksumListWriter& list)
{
    const auto slots = static_cast<std::size_t>(set.record.partCount) + 1;
    std::vector<Sha256Digest> digests(slots);
    std::vector<char> written(slots, 0);  // char, not bool: the two threads set neighbours
    forEachPartOnTwoThreads(set.record.partCount, [&](int thread, int32_t partNumber) {
        if (stopRequested())
            return false;
        const auto slot = static_cast<std::size_t>(partNumber);
        written[slot] = writePartNumber(writers[thread], set, partNumber, digests[slot]) ? 1 : 0;
        return true;
    });
    bool everyPartWritten = true;
    for (int32_t partNumber = 1; partNumber <= set.record.partCount; ++partNumber) {
        if (written[static_cast<std::size_t>(partNumber)] != 0)
            addPartLine(list, set, partNumber, digests[static_cast<std::size_t>(partNumber)]);
        else
            everyPartWritten = false;
    }
    return everyPartWritten;
}

// Writes every part with its line of the list: large parts two at a time, through a second
// handle on the input that must lead to the same file, others in order.
bool writeParts(SystemFile input, const SetToWrite& set, ChecksumListWriter& list)
{
    jobState.bytesTotal.store(static_cast<uint64_t>(set.record.fileSize), std::memory_order_relaxed);
    PartWriter writers[2];
    writers[0].input = input;
    if (set.partSize < parallelPartSize || set.record.partCount < 2)
        return writePartsInOrder(writers[0], set, list);
    writers[1].input = openForReading(set.inputPath);
    const bool sameInput = writers[1].input.isOpen() && writers[1].input.identity == input.identity;
    const bool everyPartWritten =
        sameInput ? writePartsTwoAtATime(writers, set, list) : writePartsInOrder(writers[0], set, list);
    if (writers[1].input.isOpen())
        closeFile(writers[1].input);
    return everyPartWritten;
}

// Ends the list with the info file's line and closes it; false (with the failure noted)
// when the list could not be written in full.
bool finishList(ChecksumListWriter& list, const SetToWrite& set)
{
    Sha256Hash hash;
    startSha256(hash);
    addToSha256(hash, set.infoBytes.data(), set.infoBytes.size());
    addChecksumLine(list, finishSha256(hash), fileNameOf(infoName(set.baseName)));
    if (closeChecksumListWriter(list))
        return true;
    noteFailedFile(list.name, list.problem);
    return false;
}

// Whether the split of the opened input may write its set: StatusOk, or the code the job
// ends with before any file is written.
StatusCode checkOpenedInput(const SystemFile& input, const SetToWrite& set, int64_t checkedSize)
{
    if (!input.isOpen()) {
        noteFailedFile(set.inputPath, input.problem);
        return StatusInputMissing;
    }
    // No part can be made of zero bytes.
    if (set.partSize == 0)
        return StatusPartNotCreated;
    if (inputChangedSinceChecks(input.length, checkedSize, set.partSize))
        return StatusInputChanged;
    const uint64_t recoverySize =
        set.recoverySlices > 0 ? recoveryFilesSize(set.baseName, set.record, set.partSize, set.recoverySlices) : 0;
    if (volumeLacksRoomFor(partName(set.baseName, 1), input.length + static_cast<int64_t>(recoverySize)))
        return StatusNoSpace;
    if (mergeabilityOf(set.baseName, set.record, set.infoBytes) != Mergeability::Mergeable)
        return StatusInfoNotCreated;
    return StatusOk;
}

// Writes the info file, the last file of the set, once the parts are written; the job's
// final code.
StatusCode writeInfoAfterParts(const SetToWrite& set, const FileIdentity& inputIdentity, bool partsWritten)
{
    FileProblem infoProblem;
    if (writeInfoFile(set.baseName, set.infoBytes, &inputIdentity, &infoProblem) != StatusOk) {
        noteFailedFile(infoName(set.baseName), infoProblem);
        return StatusInfoNotCreated;
    }
    return partsWritten ? StatusOk : StatusPartNotCreated;
}

// A split asked to stop writes neither its list nor its info file: the part of the list
// written so far is closed and removed, unless its name has come to lead to another file.
void discardUnfinishedList(ChecksumListWriter& list)
{
    const FileIdentity made = list.file.identity;
    closeChecksumListWriter(list);
    removeFileIfIdentical(list.name, made);
}

// Clears the way for the set's info file and list before any part is written: removes an
// earlier info file, list and recovery files of these names and opens the new list. False,
// with the file that stands in the way noted, when one cannot be removed or the list cannot
// be created; the split then ends before its first part. A stale recovery file must go even
// without --recovery: it would "repair" a new part back to the old set's bytes. Files a
// crashed repair left at its temporary names go too.
bool clearWayForSet(const SystemFile& input, const std::string& baseName, int32_t partCount, ChecksumListWriter& list)
{
    for (const std::string& name : {infoName(baseName), checksumListName(baseName)}) {
        FileProblem notRemoved;
        if (!removeRegularFileOrLink(name, notRemoved)) {
            noteFailedFile(name, FailureNotRemoved, notRemoved.error);
            return false;
        }
    }
    if (!removeEarlierRecovery(baseName))
        return false;
    removeLeftRebuilds(baseName, partCount);
    if (openChecksumListForWriting(list, checksumListName(baseName), &input.identity))
        return true;
    noteFailedFile(list.name, list.problem);
    return false;
}

// Writes the set of the checked input: clears the way for its info file and list, then
// writes the parts, the list, the recovery files when asked and the info file, in this order, so that a split that stops
// before its end leaves no info file. The job's final code.
StatusCode writeSet(SystemFile input, const SetToWrite& set)
{
    ChecksumListWriter list;
    if (!clearWayForSet(input, set.baseName, set.record.partCount, list))
        return StatusInfoNotCreated;
    const bool partsWritten = writeParts(input, set, list);
    if (stopRequested()) {
        discardUnfinishedList(list);
        return StatusInfoNotCreated;
    }
    // A set whose list is not whole gets no info file: it would merge without its proof.
    if (!finishList(list, set))
        return StatusInfoNotCreated;
    if (set.recoverySlices > 0 && partsWritten &&
        !writeSetRecovery(set.baseName, set.record, set.infoBytes, set.partSize, set.recoverySlices))
        return StatusInfoNotCreated;
    return writeInfoAfterParts(set, input.identity, partsWritten);
}

}  // namespace

uint32_t splitWorker(void* argument)
{
    beginSplitJob();
    keepSetReport({});

    auto* request = static_cast<SplitRequest*>(argument);
    const std::string inputPath = request->path;
    const uint32_t partSize = request->partSize;
    const int64_t checkedSize = request->checkedSize;
    const std::string outputFolder = request->outputFolder;
    const int32_t recoverySlices = request->recoverySlices;
    releaseSplitRequest(request);

    SystemFile input = openForReading(inputPath);
    SplitNames names = splitNamesOf(inputPath);
    names.baseName = placedIn(outputFolder, names.baseName);
    const auto fileSize = static_cast<int32_t>(input.length);
    const InfoRecord record{partCountFor(fileSize, partSize), names.extension, fileSize};
    const SetToWrite set{inputPath, names.baseName, partSize, record, infoFileBytes(record), recoverySlices};
    StatusCode code = checkOpenedInput(input, set, checkedSize);
    if (code == StatusOk)
        code = writeSet(input, set);
    closeFile(input);
    endJob(code);
    return 0;
}
