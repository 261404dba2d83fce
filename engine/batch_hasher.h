#pragma once
#include "common/sha256.h"

#include <cstdint>
#include <functional>

// Hashes small parts on a second thread while the job's thread copies them one after
// another: the job's thread reads each part into a batch, writes it from there and hands
// full batches over; the second thread hashes every part of a batch from those very bytes
// and hands each digest on. With 307,200 parts of 1 KiB this takes the 0.19 s of hashing
// off the copy's path. Two batches take turns, so the copy waits only for a slow hash.

// The bytes one batch holds, and so the largest part it takes.
constexpr int32_t batchCapacity = 1024 * 1024;

struct BatchHasher;

// Called with each part's digest, on the hashing thread.
using DigestReceiver = std::function<void(int32_t partNumber, const Sha256Digest& digest)>;

// Starts the hashing thread.
BatchHasher* startBatchHasher(DigestReceiver receiver);

// Room for `length` bytes (at most batchCapacity) at the end of the batch being filled;
// when the batch has no room left, it is handed over first.
char* batchRoomFor(BatchHasher& hasher, int32_t length);

// The `length` bytes at the room just given hold part `partNumber`, whole. Room that is not
// taken this way (a copy that failed) is given out again.
void addToBatch(BatchHasher& hasher, int32_t partNumber, int32_t length);

// Hands over what is left, waits until every digest has been handed on, ends the thread.
void finishBatchHasher(BatchHasher* hasher);
