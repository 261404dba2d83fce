/*
 * Shares parts 1 to partCount between the calling thread and one spawned thread: each fetch_add of
 * the shared atomic counter hands out one part number once.
 */
#include "engine/part_threads.h"

#include <atomic>
#include <thread>

void forEachPartOnTwoThreads(int32_t partCount, const std::function<bool(int thread, int32_t partNumber)>& work)
{
    std::atomic<int32_t> nextPart{1};
    std::atomic<bool> stopped{false};
    const auto takeParts = [&](int thread) {
        for (int32_t partNumber; !stopped.load() && (partNumber = nextPart.fetch_add(1)) <= partCount;) {
            if (!work(thread, partNumber))
                stopped.store(true);
        }
    };
    std::thread second(takeParts, 1);
    takeParts(0);
    second.join();
}
