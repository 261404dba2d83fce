#include "faulty_file_calls.h"

#include "common/system_file_calls.h"

#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// The real calls, compiled a second time under these names (see CMakeLists.txt).
SystemFile realOpenToRead(const std::string& path);
SystemFile realOpenToWrite(const std::string& path, bool createNew);
bool realFactsOfOpenFile(SystemFile file, FileFacts& facts);
bool realFactsOfName(const std::string& path, FileFacts& facts);
bool realRemoveName(const std::string& path);
int64_t realReadOnce(SystemFile file, char* buffer, int64_t count);
int64_t realWriteOnce(SystemFile file, const char* bytes, int64_t count);
int64_t realCopyRangeOnce(SystemFile source, SystemFile destination, int64_t count);
bool realCutToZero(SystemFile file);
bool realSeekOnce(SystemFile file, int64_t position);
bool realCloseOnce(SystemFile file);

namespace {

constexpr auto callKinds = static_cast<std::size_t>(FileCall::Count);

struct Fault {
    std::atomic<int> first{0};  // 0: none armed
    std::atomic<int> last{0};
    std::atomic<int> error{0};
};

std::atomic<int> calls[callKinds];
Fault faults[callKinds];
std::atomic<int64_t> transferLimit{0};
std::atomic<int64_t> systemCopyLeft{-1};
std::atomic<int> systemCopyError{0};

std::mutex heldMutex;
std::condition_variable heldReleased;
std::string heldPath;  // empty: no open is held

void waitIfHeld(const std::string& path)
{
    std::unique_lock<std::mutex> lock(heldMutex);
    heldReleased.wait(lock, [&] { return heldPath.empty() || heldPath != path; });
}

const char* const callNames[callKinds] = {"openToRead", "openToWrite", "factsOfOpenFile", "factsOfName",
                                          "removeName", "read",       "write",           "copyRange",
                                          "cutToZero",  "seekTo",     "close"};

void armFromEnvironment()
{
    const char* setting = std::getenv("QV_FILE_FAULT");
    if (setting == nullptr)
        return;
    const std::string text = setting;
    const std::string::size_type colon = text.find(':');
    for (std::size_t kind = 0; kind < callKinds; ++kind) {
        if (text.compare(0, colon, callNames[kind]) != 0)
            continue;
        char* rest = nullptr;
        const long nth = std::strtol(text.c_str() + colon + 1, &rest, 10);
        const long error = std::strtol(rest + 1, &rest, 10);
        const long times = *rest == ':' ? std::strtol(rest + 1, nullptr, 10) : 1;
        armFault(static_cast<FileCall>(kind), static_cast<int>(nth), static_cast<int>(error), static_cast<int>(times));
    }
}

// Counts the call; true (with errno set) when it is to fail.
bool failsNow(FileCall call)
{
    static std::once_flag environmentRead;
    std::call_once(environmentRead, armFromEnvironment);
    const auto kind = static_cast<std::size_t>(call);
    const int number = ++calls[kind];
    const Fault& fault = faults[kind];
    if (fault.first == 0 || number < fault.first || number > fault.last)
        return false;
    errno = fault.error;
    return true;
}

int64_t limited(int64_t count)
{
    const int64_t limit = transferLimit;
    return limit > 0 && count > limit ? limit : count;
}

}  // namespace

void armFault(FileCall call, int nth, int error, int times)
{
    Fault& fault = faults[static_cast<std::size_t>(call)];
    const int before = calls[static_cast<std::size_t>(call)];
    fault.error = error;
    fault.last = before + nth + times - 1;
    fault.first = before + nth;
}

void limitTransfers(int64_t bytes)
{
    transferLimit = bytes;
}

void failSystemCopyAfter(int64_t bytes, int error)
{
    systemCopyError = error;
    systemCopyLeft = bytes;
}

void holdOpensOf(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    heldPath = path;
}

void releaseHeldOpens()
{
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        heldPath.clear();
    }
    heldReleased.notify_all();
}

int callsMade(FileCall call)
{
    return calls[static_cast<std::size_t>(call)];
}

void resetFaults()
{
    for (std::size_t kind = 0; kind < callKinds; ++kind) {
        calls[kind] = 0;
        faults[kind].first = 0;
    }
    transferLimit = 0;
    systemCopyLeft = -1;
}

SystemFile openToRead(const std::string& path)
{
    waitIfHeld(path);
    return failsNow(FileCall::OpenToRead) ? SystemFile{} : realOpenToRead(path);
}

SystemFile openToWrite(const std::string& path, bool createNew)
{
    waitIfHeld(path);
    return failsNow(FileCall::OpenToWrite) ? SystemFile{} : realOpenToWrite(path, createNew);
}

bool factsOfOpenFile(SystemFile file, FileFacts& facts)
{
    return !failsNow(FileCall::FactsOfOpenFile) && realFactsOfOpenFile(file, facts);
}

bool factsOfName(const std::string& path, FileFacts& facts)
{
    return !failsNow(FileCall::FactsOfName) && realFactsOfName(path, facts);
}

bool removeName(const std::string& path)
{
    return !failsNow(FileCall::RemoveName) && realRemoveName(path);
}

int64_t readOnce(SystemFile file, char* buffer, int64_t count)
{
    return failsNow(FileCall::Read) ? -1 : realReadOnce(file, buffer, limited(count));
}

int64_t writeOnce(SystemFile file, const char* bytes, int64_t count)
{
    return failsNow(FileCall::Write) ? -1 : realWriteOnce(file, bytes, limited(count));
}

int64_t copyRangeOnce(SystemFile source, SystemFile destination, int64_t count)
{
    if (failsNow(FileCall::CopyRange))
        return -1;
    const int64_t left = systemCopyLeft;
    if (left == 0) {
        errno = systemCopyError;
        return -1;
    }
    const int64_t copied = realCopyRangeOnce(source, destination, left > 0 && count > left ? left : count);
    if (left > 0 && copied > 0)
        systemCopyLeft = left - copied;
    return copied;
}

bool cutToZero(SystemFile file)
{
    return !failsNow(FileCall::CutToZero) && realCutToZero(file);
}

bool seekOnce(SystemFile file, int64_t position)
{
    return !failsNow(FileCall::SeekTo) && realSeekOnce(file, position);
}

// A failed close still releases the descriptor, as the system's close does.
bool closeOnce(SystemFile file)
{
    const bool fails = failsNow(FileCall::Close);
    const bool closed = realCloseOnce(file);
    if (fails)
        errno = faults[static_cast<std::size_t>(FileCall::Close)].error;
    return closed && !fails;
}
