#pragma once
#include "common/file_io.h"

// The single system calls behind file_io.h, one implementation per platform
// (unix/file_io.cpp, win/file_io.cpp). The portable file_io.cpp builds the rules on them.
// These, with seekTo and closeFile of file_io.h, are every file call the program makes,
// so a test can link its own versions ahead of them and make any of them fail
// (tests/support/faulty_file_calls.cpp).

enum class FileKind { Missing, Regular, Directory, SymbolicLink, Other };

// What the system says of a file.
struct FileFacts {
    FileKind kind = FileKind::Missing;
    uint64_t links = 0;
    int64_t length = 0;
    FileIdentity identity;
};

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

// Every call above that fails leaves its error number for lastSystemError()
// (common/platform.h).
