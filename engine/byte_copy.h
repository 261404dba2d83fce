#pragma once
#include "common/file_io.h"
#include "common/sha256.h"

#include <atomic>
#include <cstdint>
#include <string>

// Largest piece a copy moves at once, and so the size of its one buffer (at most
// 1 MiB). Measured with bench/chunk_sizes.sh on the 2-core build machine, other builds
// running beside it, warm page cache, ext4: split of a 300 MiB file into 10 parts and
// merge of those parts back, each through the engine alone; wall seconds, median of 7
// runs, in two series taken under different loads:
//
//   buffer            split  merge     split  merge
//     64 KiB          0.132  0.111     0.154  0.103
//    128 KiB          0.120  0.091     0.152  0.121
//    256 KiB          0.111  0.083     0.145  0.092
//    512 KiB          0.109  0.348     0.142  0.077
//   1024 KiB          0.115  0.735     0.173  0.683
//   GNU split/cat     0.121  0.061     0.183  0.100
//
// With 1 MiB the merge's appends are 7 to 9 times slower in both series (the time goes to
// the kernel's copying), 512 KiB was as slow in one series of two, and below 256 KiB the
// extra system calls begin to cost. 256 KiB is fast in every series.
constexpr int32_t copyChunkSize = 256 * 1024;

enum CopyOutcome {
    CopyComplete,     // every byte of the range reached the destination
    CopyReadFailed,   // the source could not be opened or ended before the range did
    CopyWriteFailed,  // the destination could not be opened, written or closed in full
    CopyStopped,      // the job was asked to stop (JobState::stopRequested) between pieces
};

// How a copy between two open files ended: for a failure, why (FailureSystem with the
// system's error number, taken right after the failing call, or FailureTooShort when the
// source ended early).
struct CopyResult {
    CopyOutcome outcome = CopyComplete;
    FileProblem problem;
};

// Copies `byteCount` bytes from the source's current position to the destination's.
// Copying stops at the first short read or write; the destination then holds what was
// written so far. Each piece moved is added to `bytesMoved` when one is given. Before each
// piece it looks whether the job was asked to stop. Neither file is closed.
CopyResult copyOpenRange(SystemFile source, SystemFile destination, int32_t byteCount,
                         std::atomic<uint64_t>* bytesMoved = nullptr);

// Reads `count` bytes from the source's position into `buffer` and writes them to the
// destination's, if there is one: one piece of a copy, through a buffer of the caller's.
CopyResult copyPiece(SystemFile source, const SystemFile* destination, char* buffer, int32_t count);

// Copies `byteCount` bytes from the source's current position to the destination's through
// `buffer` (copyChunkSize bytes), and hashes every piece from that buffer into `digest`:
// the bytes hashed are the bytes written. Without a `destination` the bytes are only read
// and hashed. `digest` is filled only when the copy is complete. Neither file is closed.
CopyResult copyAndHash(SystemFile source, const SystemFile* destination, int32_t byteCount, char* buffer,
                       Sha256Digest& digest, std::atomic<uint64_t>* bytesMoved = nullptr);
