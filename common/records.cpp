/*
 * Builds the heap records that the split and merge workers take as thread arguments and frees them
 * again. Each path is copied into a new buffer of pathCapacity bytes, and each release call
 * deletes both buffers before the record.
 */
#include "common/records.h"

#include "common/job_state.h"

#include <cstring>

namespace {
// strncpy copies at most 259 bytes and adds no NUL when the path is that long or longer, so the
// last byte is set by hand. A 300-byte path keeps its first 259 bytes.
char* copyIntoPathBuffer(const char* path)
{
    char* buffer = new char[pathCapacity];
    std::strncpy(buffer, path, pathCapacity - 1);
    buffer[pathCapacity - 1] = '\0';
    return buffer;
}
}  // namespace

SplitRequest* makeSplitRequest(uint32_t partSize, const char* path, int64_t checkedSize, const char* outputFolder,
                               int32_t recoverySlices)
{
    return new SplitRequest{partSize,      0, copyIntoPathBuffer(path), checkedSize, copyIntoPathBuffer(outputFolder),
                            recoverySlices};
}

void releaseSplitRequest(SplitRequest* request)
{
    delete[] request->path;
    delete[] request->outputFolder;
    delete request;
}

MergeRequest* makeMergeRequest(const char* path, const char* outputFolder)
{
    return new MergeRequest{copyIntoPathBuffer(path), copyIntoPathBuffer(outputFolder)};
}

void releaseMergeRequest(MergeRequest* request)
{
    delete[] request->path;
    delete[] request->outputFolder;
    delete request;
}
