#pragma once
#include "common/sha256.h"

#include <cstdint>
#include <functional>

// Hashes the parts of a job on hashing threads of their own, while the job's thread reads
// and writes: SHA-256 costs more than the copy, so the copy would otherwise wait for it.
//
// The job's thread takes a buffer, reads a piece of a part into it, writes it wherever the
// piece goes and hands that same buffer to the pipeline: the bytes hashed are the bytes
// written, whatever happens to the file afterwards. Parts take turns between the hashing
// threads (part N goes to thread N mod hashingThreads), each thread hashing its parts'
// pieces in the order they came; a part smaller than inlineHashLimit is hashed on the job's
// own thread, where handing it over would cost more than hashing it.

// The number of hashing threads: the two cores of the machines the program is built for
// hash two parts at once while the job's thread copies beside them.
constexpr int hashingThreads = 2;

// Buffers in circulation: enough that both hashing threads and the copy always have work.
constexpr int pipelineBuffers = 8;

// Parts below this size are hashed on the job's thread (64 KiB take about 35 us to hash,
// a hand-over to another thread about 5 to 10 us).
constexpr int64_t inlineHashLimit = 64 * 1024;

struct HashPipeline;

// Called with each part's digest once its last piece is hashed, on a hashing thread or on
// the job's thread; it must be safe to call from both.
using DigestReceiver = std::function<void(int32_t partNumber, const Sha256Digest& digest)>;

// Starts the hashing threads; every buffer holds `bufferSize` bytes.
HashPipeline* startHashPipeline(int32_t bufferSize, DigestReceiver receiver);

// A free buffer; waits while every buffer is being hashed.
char* takeHashBuffer(HashPipeline& pipeline);

enum class PieceKind {
    More,     // more pieces of this part follow
    Last,     // the part's last piece: its digest goes to the receiver
    Abandon,  // the part could not be copied whole: its hash is dropped, no digest comes
};

// Hands `length` bytes of part `partNumber` in `buffer` (from takeHashBuffer) to the part's
// hashing thread, which gives the buffer back when it is done. An Abandon piece's bytes are
// not hashed.
void hashPiece(HashPipeline& pipeline, int32_t partNumber, char* buffer, int32_t length, PieceKind kind);

// Hashes a whole small part on the calling thread and hands its digest to the receiver.
void hashWholePart(HashPipeline& pipeline, int32_t partNumber, const char* bytes, int32_t length);

// Waits until every piece handed over is hashed, ends the threads and frees everything.
void finishHashPipeline(HashPipeline* pipeline);
