#include "engine/byte_copy.h"

#include "common/job_state.h"
#include "common/platform.h"

#include <algorithm>
#include <memory>

namespace {

// The most the system is asked to copy in one call, so that progress shows in steps.
constexpr int32_t systemCopyPiece = 8 * 1024 * 1024;

// Measured on the 2-core build machine, warm page cache, ext4, medians of 3 to 9 runs:
// merging 10 parts of 30 MiB took 0.058 s through the buffer and 0.068 s with the
// system's own copy, against 0.053 and 0.067 s for cat, which copies the same way;
// but a part of 1 KiB costs more to hand to the system than to read and write (307,200
// parts: 5.2 s through the buffer, 6.6 s with the system's copy). Hence the system copies
// only ranges of at least one chunk.

void countMoved(std::atomic<uint64_t>* bytesMoved, int64_t bytes)
{
    if (bytesMoved != nullptr)
        bytesMoved->fetch_add(static_cast<uint64_t>(bytes), std::memory_order_relaxed);
}

CopyResult failedWith(CopyOutcome outcome, FileFailureReason failure, int32_t error = 0)
{
    return {outcome, {failure, error}};
}

// The one loop of a copy through a buffer of at least min(byteCount, copyChunkSize) bytes:
// piece by piece, each hashed into `hash` when one is given, each counted in `bytesMoved`.
CopyResult copyThroughBuffer(SystemFile source, const SystemFile* destination, int32_t byteCount, char* buffer,
                             Sha256Hash* hash, std::atomic<uint64_t>* bytesMoved)
{
    if (byteCount < 0)
        return failedWith(CopyReadFailed, FailureTooShort);
    for (int32_t copied = 0; copied < byteCount;) {
        if (jobState.stopRequested.load(std::memory_order_relaxed))
            return {CopyStopped, {}};
        const int32_t piece = std::min(copyChunkSize, byteCount - copied);
        const CopyResult result = copyPiece(source, destination, buffer, piece);
        if (result.outcome != CopyComplete)
            return result;
        if (hash != nullptr)
            addToSha256(*hash, buffer, static_cast<std::size_t>(piece));
        copied += piece;
        countMoved(bytesMoved, piece);
    }
    return {};
}

}  // namespace

CopyResult copyPiece(SystemFile source, const SystemFile* destination, char* buffer, int32_t count)
{
    const int64_t delivered = readFully(source, buffer, count);
    if (delivered < 0)
        return failedWith(CopyReadFailed, FailureSystem, lastSystemError());
    if (destination != nullptr && delivered > 0 && !writeFully(*destination, buffer, delivered))
        return failedWith(CopyWriteFailed, FailureSystem, lastSystemError());
    if (delivered != count)
        return failedWith(CopyReadFailed, FailureTooShort);
    return {};
}

CopyResult copyAndHash(SystemFile source, const SystemFile* destination, int32_t byteCount, char* buffer,
                       Sha256Digest& digest, std::atomic<uint64_t>* bytesMoved)
{
    Sha256Hash hash;
    startSha256(hash);
    const CopyResult result = copyThroughBuffer(source, destination, byteCount, buffer, &hash, bytesMoved);
    const Sha256Digest made = finishSha256(hash);
    if (result.outcome == CopyComplete)
        digest = made;
    return result;
}

// Where the system can copy between the two files itself, a range of at least one chunk
// never passes through this process; whatever it cannot copy, and every smaller range,
// goes through the one buffer.
CopyResult copyOpenRange(SystemFile source, SystemFile destination, int32_t byteCount,
                         std::atomic<uint64_t>* bytesMoved)
{
    if (byteCount < 0)
        return failedWith(CopyReadFailed, FailureTooShort);
    int32_t copied = 0;
    while (byteCount >= copyChunkSize && copied < byteCount) {
        if (jobState.stopRequested.load(std::memory_order_relaxed))
            return {CopyStopped, {}};
        const int64_t moved = copyWithinSystem(source, destination, std::min(byteCount - copied, systemCopyPiece));
        // Nothing copied is the source's end, or a pair of files the system does not copy
        // between after all; the buffer tells the two apart.
        if (moved <= 0)
            break;
        copied += static_cast<int32_t>(moved);
        countMoved(bytesMoved, moved);
    }
    if (copied == byteCount)
        return {};
    const int32_t left = byteCount - copied;
    const std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(std::min(left, copyChunkSize))]);
    return copyThroughBuffer(source, &destination, left, buffer.get(), nullptr, bytesMoved);
}
