/*
 * Hashes parts on a second thread while the caller goes on: the caller copies each part into the
 * batch being filled (batchRoomFor, then addToBatch), a batch that runs out of room goes to the
 * thread, and the thread gives each part's SHA-256 to the receiver. The two batches alternate, and
 * the handedOver flag under the lock decides which thread owns the other batch; finishBatchHasher
 * hands over the rest, waits, and ends the thread.
 */
#include "engine/batch_hasher.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Batch {
    std::unique_ptr<char[]> bytes{new char[batchCapacity]};
    int32_t used = 0;
    std::vector<std::pair<int32_t, int32_t>> parts;  // part number, length, in the order of the bytes
};

}  // namespace

struct BatchHasher {
    DigestReceiver receiver;
    Batch batches[2];
    int filling = 0;          // the batch the job's thread fills
    bool handedOver = false;  // the other batch waits for, or is in, the hash
    bool closing = false;
    std::mutex lock;  // guards handedOver and closing
    std::condition_variable changed;
    std::thread thread;
};

namespace {

void hashBatch(const DigestReceiver& receiver, const Batch& batch)
{
    int32_t offset = 0;
    for (const auto& [partNumber, length] : batch.parts) {
        Sha256Hash hash;
        startSha256(hash);
        addToSha256(hash, batch.bytes.get() + offset, static_cast<std::size_t>(length));
        // The receiver runs on the hashing thread, in part order within a batch.
        receiver(partNumber, finishSha256(hash));
        offset += length;
    }
}

void runHasher(BatchHasher* hasher)
{
    std::unique_lock<std::mutex> guard(hasher->lock);
    for (;;) {
        hasher->changed.wait(guard, [&] { return hasher->handedOver || hasher->closing; });
        // On closing, a batch still handed over is hashed first; the thread leaves only when none
        // waits.
        if (!hasher->handedOver)
            return;
        // The filling index cannot change here: handOver waits for handedOver to clear before
        // flipping it.
        const Batch& batch = hasher->batches[1 - hasher->filling];
        guard.unlock();
        hashBatch(hasher->receiver, batch);
        guard.lock();
        hasher->handedOver = false;
        hasher->changed.notify_all();
    }
}

// Waits until the hashing thread is done with the other batch.
void awaitOtherBatch(BatchHasher& hasher, std::unique_lock<std::mutex>& guard)
{
    hasher.changed.wait(guard, [&] { return !hasher.handedOver; });
}

// Hands the batch being filled over and starts filling the other, once it is hashed.
void handOver(BatchHasher& hasher)
{
    std::unique_lock<std::mutex> guard(hasher.lock);
    awaitOtherBatch(hasher, guard);
    hasher.filling = 1 - hasher.filling;
    Batch& next = hasher.batches[hasher.filling];
    next.used = 0;
    next.parts.clear();
    hasher.handedOver = true;
    hasher.changed.notify_all();
}

}  // namespace

BatchHasher* startBatchHasher(DigestReceiver receiver)
{
    auto* hasher = new BatchHasher;
    hasher->receiver = std::move(receiver);
    hasher->thread = std::thread(runHasher, hasher);
    return hasher;
}

char* batchRoomFor(BatchHasher& hasher, int32_t length)
{
    Batch* batch = &hasher.batches[hasher.filling];
    // After a hand-over the batch is empty, so the room is taken without a second check.
    if (batch->used + length > batchCapacity) {
        handOver(hasher);
        batch = &hasher.batches[hasher.filling];
    }
    return batch->bytes.get() + batch->used;
}

void addToBatch(BatchHasher& hasher, int32_t partNumber, int32_t length)
{
    Batch& batch = hasher.batches[hasher.filling];
    batch.parts.emplace_back(partNumber, length);
    batch.used += length;
}

void finishBatchHasher(BatchHasher* hasher)
{
    // Waiting after the last hand-over makes every digest delivered before closing is set.
    if (!hasher->batches[hasher->filling].parts.empty())
        handOver(*hasher);
    {
        std::unique_lock<std::mutex> guard(hasher->lock);
        awaitOtherBatch(*hasher, guard);
        hasher->closing = true;
        hasher->changed.notify_all();
    }
    hasher->thread.join();
    delete hasher;
}
