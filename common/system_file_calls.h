#pragma once
#include "common/file_types.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

// Every single file call the program makes, each one row of one table: its name, the
// function the program calls now, and the platform's own (unix/file_io.cpp,
// win/file_io.cpp; no header declares those, system_file_calls.cpp alone does, to make the
// rows). The portable file_io.cpp builds the rules of file_io.h on these rows and nothing
// else reaches the system's files, so a test that swaps a row's current function
// (tests/support/faulty_file_calls.cpp) can make that call fail. A new call is one more
// row declared here and listed in fileCallTable, made in system_file_calls.cpp and written
// on each platform; a test checks that no declared call is missing from the table.

template <typename Signature>
struct FileCall;

template <typename Result, typename... Arguments>
struct FileCall<Result(Arguments...)> {
    using Signature = Result(Arguments...);
    using Function = Signature*;

    constexpr FileCall(const char* callName, Function platformFunction)
        : name(callName), current(platformFunction), original(platformFunction)
    {
    }

    Result operator()(Arguments... arguments) const { return current(arguments...); }

    const char* const name;  // the row's own name, as a test names the call
    Function current;        // what the program calls; the platform's own unless a test swapped it
    const Function original;
};

// Opens for reading, following a symbolic link, in a way that never blocks (a FIFO
// without a writer opens at once). Only the descriptor is filled.
extern FileCall<SystemFile(const std::string& path)> openToRead;

// Opens for writing without following a symbolic link in the last place of the path and
// without blocking, creating the file if it is missing (with `createNew`, failing if the
// name is taken); never cuts it. Only the descriptor is filled.
extern FileCall<SystemFile(const std::string& path, bool createNew)> openToWrite;

// The facts of an open file; false when they cannot be learned.
extern FileCall<bool(SystemFile file, FileFacts& facts)> factsOfOpenFile;

// The facts of the name itself: a symbolic link is described, not followed. Kind Missing
// when there is no such name.
extern FileCall<bool(const std::string& path, FileFacts& facts)> factsOfName;

// Removes the name: a file or a symbolic link, never a directory. False on failure.
extern FileCall<bool(const std::string& path)> removeName;

// Gives the file or link at `from` the name `to`, which must be free: a name that is taken is
// never replaced. False on failure.
extern FileCall<bool(const std::string& from, const std::string& to)> renameNoReplace;

// One read of at most `count` bytes: the bytes read, 0 at the end, -1 on failure.
extern FileCall<int64_t(SystemFile file, char* buffer, int64_t count)> readOnce;

// One write of at most `count` bytes: the bytes written, or -1 on failure.
extern FileCall<int64_t(SystemFile file, const char* bytes, int64_t count)> writeOnce;

// One request to the system to copy up to `count` bytes between the files' positions
// itself (copyWithinSystem of file_io.h): the bytes copied, or -1.
extern FileCall<int64_t(SystemFile source, SystemFile destination, int64_t count)> copyRangeOnce;

// Cuts the file to length zero; false on failure.
extern FileCall<bool(SystemFile file)> cutToZero;

// Moves to `position` bytes from the start; false on failure.
extern FileCall<bool(SystemFile file, int64_t position)> seekOnce;

// Closes the descriptor; false on failure. The descriptor is released even then: POSIX
// leaves its state unspecified after EINTR and Linux always releases it, so a close is
// never made again, which could close a descriptor another thread has just been given.
extern FileCall<bool(SystemFile file)> closeOnce;

// The free bytes this process can write below `volumeRoot` (volumeRootOf of a path,
// common/platform.h); false when the query fails. Its platform function has an object file
// of its own (unix/free_space.cpp, win/free_space.cpp), so that a test can link its own
// definition ahead of it and so choose what the volume reports.
extern FileCall<bool(const std::string& volumeRoot, uint64_t& freeBytes)> freeBytesOf;

// The names in one folder (not below it) that `pattern` matches, at most `limit` of them, so
// that a huge folder cannot fill the memory; false, with the system's reason, when the
// folder cannot be listed. Names only: nothing is opened or followed.
using FolderListing = bool(const std::string& folder, const NamePattern& pattern, int64_t limit,
                           std::vector<std::string>& names);
extern FileCall<FolderListing> namesInFolder;

// Every call above that fails leaves its error number for lastSystemError()
// (common/platform.h).

// The table of every row above, which a test double walks to swap each one.
inline constexpr std::tuple fileCallTable{&openToRead,      &openToWrite, &factsOfOpenFile, &factsOfName,   &removeName,
                                          &renameNoReplace, &readOnce,    &writeOnce,       &copyRangeOnce, &cutToZero,
                                          &seekOnce,        &closeOnce,   &freeBytesOf,     &namesInFolder};
