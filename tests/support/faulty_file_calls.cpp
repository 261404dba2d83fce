/*
 * Replaces each row of the file-call table, before main, with a template instantiation that counts
 * the call, works out which file paths it concerns, and then either fails it with an armed errno
 * or hands it to the platform's original. Paths come straight from a string argument, or for an
 * open file from the descriptor-to-path map that a successful open fills and a close empties.
 * judge matches those paths by their last component against the armed faults under stateMutex.
 * Transfer limits and the system-copy budget live in atomics, and held opens use their own mutex
 * and condition variable.
 */
#include "faulty_file_calls.h"

#include "common/job_state.h"
#include "common/system_file_calls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace {

// A fault armed for one call on one file name.
struct Fault {
    std::string call;
    // Only the last path component is stored, so a fault matches the file whatever directory it is
    // in.
    std::string name;
    int error = 0;
    // judge counts this down on each call it fails, and skips the fault once it reaches 0; a
    // negative value (everyCall) is never counted down.
    int left = everyCall;   // calls still to fail, or everyCall
    // While this is positive, judge lets the call through and passThrough subtracts what moved;
    // once it reaches 0, the next matching call fails.
    int64_t passBytes = 0;  // bytes that reads and writes still move before the fault applies
};

// What the double does with one call.
struct Verdict {
    bool fails = false;
    int error = 0;
    bool movesNothing = false;
    Fault* passing = nullptr;  // a fault whose bytes still pass: the call moves at most those
};

std::mutex stateMutex;
std::list<Fault> faults;  // a list, so that a fault a call holds stays where it is
std::set<std::pair<std::string, std::string>> callsThatMoveNothing;  // {call, name}
// Keyed by row name, and incremented for every call through the double, whether it fails or not.
std::map<std::string, int> callCounts;
int failedCallCount = 0;
std::map<int, std::string> openPaths;  // descriptor -> the path it was opened by

// 0 means no limit; limited reads it on every read and write without taking stateMutex.
std::atomic<int64_t> transferLimit{0};
// Negative means the system copy has no budget, 0 means it fails at once, and a positive value is
// the bytes still allowed; resetFaults restores -1.
std::atomic<int64_t> systemCopyLeft{-1};
std::atomic<int> systemCopyError{0};

std::mutex heldMutex;
std::condition_variable heldReleased;
std::string heldPath;  // empty: no open is held

struct ErrorName {
    const char* name;
    int number;
};

const ErrorName errorNames[] = {
    {"EACCES", EACCES}, {"EAGAIN", EAGAIN}, {"EBADF", EBADF},   {"EEXIST", EEXIST}, {"EFBIG", EFBIG},
    {"EINTR", EINTR},   {"EIO", EIO},       {"EISDIR", EISDIR}, {"EMFILE", EMFILE}, {"ENAMETOOLONG", ENAMETOOLONG},
    {"ENOENT", ENOENT}, {"ENOSPC", ENOSPC}, {"ENOSYS", ENOSYS}, {"EPERM", EPERM},   {"EROFS", EROFS},
};

// The last component of a path, by either separator.
std::string nameOf(const std::string& path)
{
    // For example "out\\dir/part1.qv" gives "part1.qv", and a path with no separator is returned
    // whole.
    const std::string::size_type separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Ends the process at once, so a misspelt setting cannot pass unnoticed as a test that runs
// without its fault.
[[noreturn]] void refuseSetting(const std::string& what)
{
    std::fprintf(stderr, "file-call double: %s\n", what.c_str());
    std::abort();
}

bool isRowName(const std::string& call)
{
    // Compared against every row's name, so only calls the table really has can be armed.
    for (const std::string& name : fileCallNames()) {
        if (name == call)
            return true;
    }
    return false;
}

void armFromEnvironment()
{
    const char* setting = std::getenv("QV_FILE_FAULT");
    if (setting == nullptr)
        return;
    const std::string text = setting;
    // CALL ends at the first ':' and ERROR starts after the last, so NAME may contain ':'. For
    // "writeOnce:a:b.qv:EIO" the name is "a:b.qv". With a single ':', first equals last and the
    // setting is refused.
    const std::string::size_type first = text.find(':');
    const std::string::size_type last = text.rfind(':');
    if (first == std::string::npos || first == last)
        refuseSetting("QV_FILE_FAULT is not CALL:NAME:ERROR: " + text);
    const int error = errorNumberNamed(text.substr(last + 1));
    if (error == 0)
        refuseSetting("QV_FILE_FAULT names no known error: " + text);
    failCallsOn(text.substr(0, first), text.substr(first + 1, last - first - 1), error);
}

// The paths that a call's arguments name: a path itself, or the path an open file was
// opened by.
void addPathOf(std::vector<std::string>& paths, const std::string& path)
{
    paths.push_back(path);
}

// A descriptor that was not opened through the double has no path, and then the call matches no
// fault.
void addPathOf(std::vector<std::string>& paths, SystemFile file)
{
    const auto found = openPaths.find(file.descriptor);
    if (found != openPaths.end())
        paths.push_back(found->second);
}

// Any other argument, such as a buffer or a count, names no file.
template <typename Other>
void addPathOf(std::vector<std::string>&, const Other&)
{
}

template <typename... Arguments>
std::vector<std::string> pathsOf(const Arguments&... arguments)
{
    std::vector<std::string> paths;
    // Held because addPathOf reads openPaths, which rememberOpen and forgetOpen change.
    const std::lock_guard<std::mutex> lock(stateMutex);
    (addPathOf(paths, arguments), ...);
    return paths;
}

// Counts the call and decides what it does.
Verdict judge(const char* call, const std::vector<std::string>& paths)
{
    const std::lock_guard<std::mutex> lock(stateMutex);
    // The call is counted before any fault is looked at, so callsMade includes calls that fail.
    ++callCounts[call];
    Verdict verdict;
    for (const std::string& path : paths) {
        const std::string name = nameOf(path);
        // The first live fault matching a path decides the call; a path with no live fault can
        // still set movesNothing.
        for (Fault& fault : faults) {
            if (fault.call != call || fault.name != name || fault.left == 0)
                continue;
            // A fault whose bytes still pass is handed back without spending a count, so the call
            // runs with at most those bytes.
            if (fault.passBytes > 0)
                return {false, 0, false, &fault};
            if (fault.left > 0)
                --fault.left;
            ++failedCallCount;
            return {true, fault.error, false, nullptr};
        }
        verdict.movesNothing = verdict.movesNothing || callsThatMoveNothing.count({call, name}) > 0;
    }
    return verdict;
}

// The path that QV_FILE_HOLD names, read once; empty when it is not set.
const std::string& environmentHeldPath()
{
    // Read once, so a change to the environment after the first call has no effect.
    static const std::string path = std::getenv("QV_FILE_HOLD") != nullptr ? std::getenv("QV_FILE_HOLD") : "";
    return path;
}

// Waits while an open of one of `paths` is held: by holdOpensOf until releaseHeldOpens, or
// by QV_FILE_HOLD until the running job is asked to stop.
void waitIfHeld(const std::vector<std::string>& paths)
{
    {
        std::unique_lock<std::mutex> lock(heldMutex);
        // Waits for each path in turn until releaseHeldOpens clears the held path or holdOpensOf
        // changes it to another.
        for (const std::string& path : paths)
            heldReleased.wait(lock, [&] { return heldPath.empty() || heldPath != path; });
    }
    // The comparison uses the whole path, not the last component, so QV_FILE_HOLD must match the
    // path exactly as the call gives it.
    if (std::find(paths.begin(), paths.end(), environmentHeldPath()) == paths.end())
        return;
    // Polls every 10 ms because stopRequested is an atomic flag that gives no notification.
    while (!jobState.stopRequested.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void rememberOpen(const SystemFile& file, const std::vector<std::string>& paths)
{
    // Only successful opens are mapped, each to the first path the call named.
    if (!file.isOpen() || paths.empty())
        return;
    const std::lock_guard<std::mutex> lock(stateMutex);
    openPaths[file.descriptor] = paths.front();
}

void forgetOpen(const SystemFile& file)
{
    const std::lock_guard<std::mutex> lock(stateMutex);
    openPaths.erase(file.descriptor);
}

int64_t limited(int64_t count)
{
    // With a limit of 4096, a request of 10000 bytes moves at most 4096; a limit of 0 passes every
    // count unchanged.
    const int64_t limit = transferLimit;
    return limit > 0 && count > limit ? limit : count;
}

// The system's copy under its budget of failSystemCopyAfter.
int64_t budgetedSystemCopy(SystemFile source, SystemFile destination, int64_t count)
{
    // Read once, so the check and the clamp agree on one value. With a budget of 100 and copies of
    // 64 bytes, the first copy moves 64 and leaves 36, the second is clamped to 36 and leaves 0,
    // and the third fails with systemCopyError.
    const int64_t left = systemCopyLeft;
    if (left == 0) {
        errno = systemCopyError;
        return -1;
    }
    // Calls the row's original directly, because the row itself now points at the double.
    const int64_t copied = copyRangeOnce.original(source, destination, left > 0 && count > left ? left : count);
    if (left > 0 && copied > 0)
        systemCopyLeft = left - copied;
    return copied;
}

// True when row number `Row` of the table is `row`.
template <std::size_t Row>
constexpr bool rowIs(const void* row)
{
    // Compares addresses in a constant expression, so platformCall and throughDouble choose their
    // branch for each row at compile time.
    return static_cast<const void*>(std::get<Row>(fileCallTable)) == row;
}

template <typename Result>
Result failedResult()
{
    // An open fails with a default SystemFile, a bool call with false, and any other call with -1;
    // the caller sets errno.
    if constexpr (std::is_same_v<Result, SystemFile>)
        return SystemFile{};
    else if constexpr (std::is_same_v<Result, bool>)
        return false;
    else
        return Result{-1};
}

// Moves a read or write of `count` bytes through a fault that lets `passing` bytes pass
// first; counts what moved against it.
template <typename Call, typename Bytes>
int64_t passThrough(const Call& call, SystemFile file, Bytes bytes, int64_t count, Fault* passing)
{
    if (passing == nullptr)
        return call.original(file, bytes, limited(count));
    int64_t allowed = 0;
    {
        const std::lock_guard<std::mutex> lock(stateMutex);
        // The call is bounded by both the transfer limit and what the fault still lets pass: with
        // 100 bytes left and a read of 4096, only 100 are asked for.
        allowed = std::min(limited(count), passing->passBytes);
    }
    const int64_t moved = call.original(file, bytes, allowed);
    // Only bytes that actually moved are charged, so a short or failed transfer keeps the rest of
    // the allowance.
    if (moved > 0) {
        const std::lock_guard<std::mutex> lock(stateMutex);
        passing->passBytes -= moved;
    }
    return moved;
}

// The platform's own call, with the transfers limited and the system copy budgeted.
template <std::size_t Row, typename Result, typename... Arguments>
Result platformCall(const FileCall<Result(Arguments...)>& call, Fault* passing, Arguments... arguments)
{
    if constexpr (rowIs<Row>(&readOnce) || rowIs<Row>(&writeOnce)) {
        // The arguments are the file, the buffer and the count, which passThrough takes in that
        // order.
        return passThrough(call, arguments..., passing);
    } else if constexpr (rowIs<Row>(&copyRangeOnce)) {
        return budgetedSystemCopy(arguments...);
    } else {
        return call.original(arguments...);
    }
}

// What every row is swapped for: the call as the platform makes it, unless a fault is
// armed for it and a file it concerns.
template <std::size_t Row, typename Result, typename... Arguments>
Result throughDouble(Arguments... arguments)
{
    static std::once_flag environmentRead;
    // The flag is static in each instantiation, so each row reads QV_FILE_FAULT at its own first
    // call; arming again replaces the same fault rather than adding another.
    std::call_once(environmentRead, armFromEnvironment);
    const FileCall<Result(Arguments...)>& call = *std::get<Row>(fileCallTable);
    const std::vector<std::string> paths = pathsOf(arguments...);
    if constexpr (std::is_same_v<Result, SystemFile>)
        waitIfHeld(paths);
    const Verdict verdict = judge(call.name, paths);
    if constexpr (rowIs<Row>(&closeOnce)) {
        // The platform's close runs even when a fault fails it, so the descriptor is released and
        // its path forgotten either way.
        const bool closed = call.original(arguments...);
        forgetOpen(arguments...);
        if (verdict.fails)
            errno = verdict.error;
        return closed && !verdict.fails;
    } else {
        if (verdict.fails) {
            errno = verdict.error;
            return failedResult<Result>();
        }
        if constexpr (rowIs<Row>(&writeOnce) || rowIs<Row>(&copyRangeOnce)) {
            // Returns 0 without calling the platform, so nothing moves and errno is left as it
            // was.
            if (verdict.movesNothing)
                return 0;
        }
        const Result result = platformCall<Row, Result, Arguments...>(call, verdict.passing, arguments...);
        if constexpr (std::is_same_v<Result, SystemFile>)
            rememberOpen(result, paths);
        return result;
    }
}

template <std::size_t Row, typename Result, typename... Arguments>
void swapRow(FileCall<Result(Arguments...)>& call)
{
    // The row's current pointer now leads every call through the double, while original still
    // reaches the platform.
    call.current = &throughDouble<Row, Result, Arguments...>;
}

template <std::size_t... Rows>
bool swapEveryRow(std::index_sequence<Rows...>)
{
    (swapRow<Rows>(*std::get<Rows>(fileCallTable)), ...);
    return true;
}

constexpr std::size_t rowCount = std::tuple_size_v<decltype(fileCallTable)>;

// Before main, while no thread runs.
[[maybe_unused]] const bool rowsSwapped = swapEveryRow(std::make_index_sequence<rowCount>{});

}  // namespace

void failCallsOn(const std::string& call, const std::string& path, int error, int times)
{
    if (!isRowName(call))
        refuseSetting("no file call is named " + call);
    const std::string name = nameOf(path);
    const std::lock_guard<std::mutex> lock(stateMutex);
    for (Fault& fault : faults) {
        if (fault.call == call && fault.name == name) {
            // Replacing a fault also zeroes its pass bytes, so failReadsAfter sets passBytes only
            // after this.
            fault = {call, name, error, times, 0};
            return;
        }
    }
    faults.push_back({call, name, error, times, 0});
}

void failOpensOf(const std::string& path, int error)
{
    failCallsOn("openToRead", path, error);
    failCallsOn("openToWrite", path, error);
}

void failReadsOf(const std::string& path, int error, int times)
{
    failCallsOn("readOnce", path, error, times);
}

void failReadsAfter(const std::string& path, int64_t bytes, int error)
{
    failCallsOn("readOnce", path, error);
    const std::lock_guard<std::mutex> lock(stateMutex);
    for (Fault& fault : faults) {
        if (fault.call == "readOnce" && fault.name == nameOf(path))
            fault.passBytes = bytes;
    }
}

void failWritesTo(const std::string& path, int error, int times)
{
    failCallsOn("writeOnce", path, error, times);
}

void failClosesOf(const std::string& path, int error)
{
    failCallsOn("closeOnce", path, error);
}

void failSystemCopiesOf(const std::string& path, int error, int times)
{
    failCallsOn("copyRangeOnce", path, error, times);
}

void callsMoveNothing(const std::string& call, const std::string& path)
{
    // Other calls are refused because throughDouble acts on movesNothing only for writes and
    // system copies.
    if (call != writeOnce.name && call != copyRangeOnce.name)
        refuseSetting(call + " moves no bytes that could be withheld");
    const std::lock_guard<std::mutex> lock(stateMutex);
    callsThatMoveNothing.insert({call, nameOf(path)});
}

void limitTransfers(int64_t bytes)
{
    transferLimit = bytes;
}

void failSystemCopyAfter(int64_t bytes, int error)
{
    // The error is stored before the budget, so a copy that reads a budget of 0 also finds its
    // error.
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
        // Cleared under the mutex before notifying, so a woken waiter sees the empty path when it
        // checks again.
        heldPath.clear();
    }
    heldReleased.notify_all();
}

int callsMade(const std::string& call)
{
    const std::lock_guard<std::mutex> lock(stateMutex);
    const auto found = callCounts.find(call);
    return found == callCounts.end() ? 0 : found->second;
}

int callsFailed()
{
    const std::lock_guard<std::mutex> lock(stateMutex);
    return failedCallCount;
}

std::vector<std::string> fileCallNames()
{
    return std::apply([](const auto*... rows) { return std::vector<std::string>{rows->name...}; }, fileCallTable);
}

void resetFaults()
{
    const std::lock_guard<std::mutex> lock(stateMutex);
    faults.clear();
    callsThatMoveNothing.clear();
    callCounts.clear();
    failedCallCount = 0;
    transferLimit = 0;
    systemCopyLeft = -1;
}

int errorNumberNamed(const std::string& name)
{
    // Names match exactly, so "enospc" gives 0.
    for (const ErrorName& known : errorNames) {
        if (name == known.name)
            return known.number;
    }
    return 0;
}
