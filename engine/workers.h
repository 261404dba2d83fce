#pragma once
#include <cstdint>

// Thread procedures of one split and one merge. Each takes ownership of its argument,
// reports only through JobState, and returns 0.

// `request` is a SplitRequest made with makeSplitRequest.
uint32_t splitWorker(void* request);

// `request` is a MergeRequest made with makeMergeRequest.
uint32_t mergeWorker(void* request);

// Both workers look at JobState::stopRequested between pieces of a copy. Once it is set, a
// split ends with StatusInfoNotCreated without writing its info file (the parts written so
// far stay), and a merge removes the merged file it made, while that name still leads to
// it, and ends with StatusMergedNotWritten; a merge stopped before it made its file keeps
// an earlier file of that name. A merge leaves the report of its pass over the set for the
// front ends (lastSetReport in engine/set_pass.h).
