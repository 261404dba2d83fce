#pragma once
#include <cstdint>
#include <functional>

// SHA-256 costs more than the copy it checks (about 0.17 s for 300 MiB on one core with the
// CPU's SHA instructions, where cat copies them in 0.08 s), so large parts are copied and
// hashed two at a time, one on each core. Each of the two threads reads a part into its own
// buffer, hashes that buffer and writes it, so the bytes hashed are the bytes written.

// Parts of at least this size go two at a time. Smaller ones go one after another on the
// job's thread: measuring every part before the copy (to know where each one goes) costs
// more than it saves when there are many (307,200 parts of 1 KiB).
constexpr int64_t parallelPartSize = 1024 * 1024;

// Runs `work(thread, partNumber)` once for each part from 1 to `partCount`, on the calling
// thread (thread 0) and one more (thread 1); each takes the next part not yet taken. Once
// `work` returns false, no further part is started. Returns when every part started is done.
void forEachPartOnTwoThreads(int32_t partCount, const std::function<bool(int thread, int32_t partNumber)>& work);
