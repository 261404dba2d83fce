#pragma once
#include "common/file_types.h"

#include <cstdint>
#include <string>

// Every single file call the program makes, declared here once, with one implementation
// per platform (unix/file_io.cpp, win/file_io.cpp). The portable file_io.cpp builds the
// rules of file_io.h on them, and nothing else calls them, so a test that replaces them
// (tests/support/faulty_file_calls.cpp) can make any file call fail. A new call is
// declared here and nowhere else.

// Opens for reading, following a symbolic link, in a way that never blocks (a FIFO
// without a writer opens at once). Only the descriptor is filled.
SystemFile openToRead(const std::string& path);

// Opens for writing without following a symbolic link in the last place of the path and
// without blocking, creating the file if it is missing (with `createNew`, failing if the
// name is taken); never cuts it. Only the descriptor is filled.
SystemFile openToWrite(const std::string& path, bool createNew);

// The facts of an open file; false when they cannot be learned.
bool factsOfOpenFile(SystemFile file, FileFacts& facts);

// The facts of the name itself: a symbolic link is described, not followed. Kind Missing
// when there is no such name.
bool factsOfName(const std::string& path, FileFacts& facts);

// Removes the name: a file or a symbolic link, never a directory. False on failure.
bool removeName(const std::string& path);

// One read of at most `count` bytes: the bytes read, 0 at the end, -1 on failure.
int64_t readOnce(SystemFile file, char* buffer, int64_t count);

// One write of at most `count` bytes: the bytes written, or -1 on failure.
int64_t writeOnce(SystemFile file, const char* bytes, int64_t count);

// One request to the system to copy up to `count` bytes between the files' positions
// itself (copyWithinSystem of file_io.h): the bytes copied, or -1.
int64_t copyRangeOnce(SystemFile source, SystemFile destination, int64_t count);

// Cuts the file to length zero; false on failure.
bool cutToZero(SystemFile file);

// Moves to `position` bytes from the start; false on failure.
bool seekOnce(SystemFile file, int64_t position);

// Closes the descriptor; false on failure. The descriptor is released even then: POSIX
// leaves it unspecified after EINTR and Linux always releases it, so a close is never
// made again, which could close a descriptor another thread has just been given.
bool closeOnce(SystemFile file);

// Every call above that fails leaves its error number for lastSystemError()
// (common/platform.h).
