#pragma once
#include <cstdint>

// The heap record handed to splitWorker as its thread argument. The worker owns it,
// and its path buffer, from the moment its thread is started.
struct SplitRequest {
    uint32_t partSize;       // bytes per part, at least 1 and at most the file's size
    int32_t reserved;        // always 0, never read
    char* path;              // pathCapacity-byte heap buffer, NUL-terminated full path
    int64_t checkedSize;     // the input's size when the checks measured it; -1: not measured
    char* outputFolder;      // pathCapacity-byte heap buffer: where the set goes; empty: beside the input
    int32_t recoverySlices;  // 0: no recovery files; R: PAR2 files that rebuild R lost files
};

// The heap record handed to mergeWorker as its thread argument, owned by the worker.
struct MergeRequest {
    char* path;          // pathCapacity-byte heap buffer: any file of a part set
    char* outputFolder;  // pathCapacity-byte heap buffer: where the merged file goes; empty: beside the set
};

// The heap record handed to statusReporter: the main window and its status text
// control, as opaque handles of whichever window system draws them.
struct ReporterTarget {
    void* mainWindow;
    void* statusText;
};

// A new request holding copies of `path` and `outputFolder` (each cut to fit its buffer).
SplitRequest* makeSplitRequest(uint32_t partSize, const char* path, int64_t checkedSize = -1,
                               const char* outputFolder = "", int32_t recoverySlices = 0);
void releaseSplitRequest(SplitRequest* request);

// A new request holding copies of `path` and `outputFolder`: the merge worker's argument.
MergeRequest* makeMergeRequest(const char* path, const char* outputFolder = "");
void releaseMergeRequest(MergeRequest* request);
