/*
 * Hashes parts on a fixed set of threads while the caller reads them. The caller takes a buffer
 * from a shared pool, fills it, and queues it with hashPiece. The part number picks the thread, so
 * all pieces of a part reach one queue and are hashed in order. Each thread keeps one running
 * hash, finishes it at a Last piece, calls the receiver on its own thread, then returns the buffer
 * to the pool and wakes a caller waiting in takeHashBuffer. One mutex guards every queue, the pool
 * and the closing flag.
 */
#include "engine/hash_pipeline.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A queued piece; its buffer came from the pool and goes back to it once this piece is hashed.
struct Piece {
    int32_t partNumber;
    char* buffer;
    int32_t length;
    PieceKind kind;
};

// One hashing thread's queue and the hash of the part it is working on.
struct Hasher {
    std::deque<Piece> queue;
    std::condition_variable pieceArrived;
    Sha256Hash hash;
    int32_t hashedPart = 0;  // the part `hash` belongs to; 0 when none is started
    std::thread thread;
};

}  // namespace

struct HashPipeline {
    DigestReceiver receiver;
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<char*> freeBuffers;
    std::condition_variable bufferFreed;
    Hasher hashers[hashingThreads];
    // Set only by finishHashPipeline; a thread returns only when it sees this and its queue is
    // empty.
    bool closing = false;
    std::mutex lock;  // guards the queues, freeBuffers and closing
};

namespace {

// Hashes one piece into the hasher's running hash; at a part's last piece, hands its
// digest over.
void hashOnePiece(HashPipeline& pipeline, Hasher& hasher, const Piece& piece)
{
    // Drops the part in progress; the next piece then starts a fresh hash, whatever its part.
    if (piece.kind == PieceKind::Abandon) {
        hasher.hashedPart = 0;
        return;
    }
    if (hasher.hashedPart != piece.partNumber) {
        startSha256(hasher.hash);
        hasher.hashedPart = piece.partNumber;
    }
    addToSha256(hasher.hash, piece.buffer, static_cast<std::size_t>(piece.length));
    if (piece.kind == PieceKind::Last) {
        const Sha256Digest digest = finishSha256(hasher.hash);
        hasher.hashedPart = 0;
        pipeline.receiver(piece.partNumber, digest);
    }
}

// A hashing thread: takes the pieces of its queue in order until the pipeline closes and
// the queue is empty.
void runHasher(HashPipeline* pipeline, Hasher* hasher)
{
    for (;;) {
        Piece piece{};
        {
            std::unique_lock<std::mutex> guard(pipeline->lock);
            // Wakes for a piece or for closing; queued pieces are still taken after closing.
            hasher->pieceArrived.wait(guard, [&] { return !hasher->queue.empty() || pipeline->closing; });
            if (hasher->queue.empty())
                return;
            piece = hasher->queue.front();
            hasher->queue.pop_front();
        }
        hashOnePiece(*pipeline, *hasher, piece);
        {
            const std::lock_guard<std::mutex> guard(pipeline->lock);
            // The buffer rejoins the pool only after hashing, so the caller cannot refill bytes
            // still being hashed; every piece's buffer, Abandon included, comes back here.
            pipeline->freeBuffers.push_back(piece.buffer);
        }
        pipeline->bufferFreed.notify_one();
    }
}

}  // namespace

HashPipeline* startHashPipeline(int32_t bufferSize, DigestReceiver receiver)
{
    auto* pipeline = new HashPipeline;
    pipeline->receiver = std::move(receiver);
    for (int i = 0; i < pipelineBuffers; ++i) {
        pipeline->buffers.emplace_back(new char[static_cast<std::size_t>(bufferSize)]);
        pipeline->freeBuffers.push_back(pipeline->buffers.back().get());
    }
    for (Hasher& hasher : pipeline->hashers)
        hasher.thread = std::thread(runHasher, pipeline, &hasher);
    return pipeline;
}

char* takeHashBuffer(HashPipeline& pipeline)
{
    std::unique_lock<std::mutex> guard(pipeline.lock);
    // Blocks until a hashing thread frees a buffer, so at most pipelineBuffers pieces are in
    // flight at once.
    pipeline.bufferFreed.wait(guard, [&] { return !pipeline.freeBuffers.empty(); });
    char* buffer = pipeline.freeBuffers.back();
    pipeline.freeBuffers.pop_back();
    return buffer;
}

void hashPiece(HashPipeline& pipeline, int32_t partNumber, char* buffer, int32_t length, PieceKind kind)
{
    // The same part always maps to the same thread, which keeps a part's pieces in order for one
    // running hash.
    Hasher& hasher = pipeline.hashers[partNumber % hashingThreads];
    {
        const std::lock_guard<std::mutex> guard(pipeline.lock);
        hasher.queue.push_back({partNumber, buffer, length, kind});
    }
    hasher.pieceArrived.notify_one();
}

// Hashes on the caller's thread with no buffer or queue, so the receiver may run here while
// hashing threads also call it.
void hashWholePart(HashPipeline& pipeline, int32_t partNumber, const char* bytes, int32_t length)
{
    Sha256Hash hash;
    startSha256(hash);
    addToSha256(hash, bytes, static_cast<std::size_t>(length));
    pipeline.receiver(partNumber, finishSha256(hash));
}

void finishHashPipeline(HashPipeline* pipeline)
{
    {
        const std::lock_guard<std::mutex> guard(pipeline->lock);
        // Set under the lock so a thread cannot miss it between checking its predicate and
        // sleeping.
        pipeline->closing = true;
    }
    for (Hasher& hasher : pipeline->hashers) {
        // Each thread empties its queue before returning, so every digest already queued is handed
        // on before the pipeline is freed.
        hasher.pieceArrived.notify_one();
        hasher.thread.join();
    }
    delete pipeline;
}
