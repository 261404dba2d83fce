#pragma once
#include "common/file_types.h"

#include <cstdint>
#include <string>
#include <vector>

// Thin wrappers over the system's own file calls, unbuffered and binary on every platform.
// The engine moves all file content through them, so that a piece of a copy goes from its
// one buffer straight to the system. Every single system call is declared in
// common/system_file_calls.h, with one implementation per platform; the rules built on
// them (what may be read, what may be written) are in file_io.cpp, once.
//
// Measured against unbuffered iostreams on the 2-core build machine, warm page cache:
// merging 51,200 parts of 1 KiB took 0.87 s through these calls and 1.14 s through the
// streams (xargs cat: 0.60 s); the streams' opens, closes and seeks cost about 10 us a part.
//
// Rules: only a regular file is ever read or written, and no open blocks (a FIFO, socket
// or device is never read or written). A name is written only when it is missing or a
// regular file with no other name; a symbolic link there, dangling or not, is never
// written through, and a file is checked before anything of it is cut.

enum class WriteMode {
    // Created if missing; emptied if it holds bytes. A file that is already empty is left
    // as it is: on ext4, cutting a file to length zero makes the system write it out at
    // its close, which doubled the time of a split into 307,200 parts (22 to 30 s with the
    // cut, 11 to 14 s without).
    Replace,
    // Created if missing; the file then stands at its end.
    Append,
    // Created; a name that is already taken, by anything, fails.
    CreateNew,
};

// Opens a regular file for reading, also through a symbolic link.
SystemFile openForReading(const std::string& path);

// Opens `path` for writing under the rules above. With `notThis`, the file that is open
// there (the input of a split) is refused as well.
SystemFile openForWriting(const std::string& path, WriteMode mode, const FileIdentity* notThis = nullptr);

// Reads until `count` bytes have arrived or the file ends. Returns the bytes read, or -1
// when the system reports a failure. Here and below, a call the system interrupted
// (EINTR) is made again.
int64_t readFully(SystemFile file, char* buffer, int64_t count);

// True when every one of the `count` bytes was written. A write that moves nothing fails
// with EIO.
bool writeFully(SystemFile file, const char* bytes, int64_t count);

// Lets the system copy up to `count` bytes from the source's position to the
// destination's, without passing them through this process, and moves both positions on.
// Returns the bytes copied (0 at the source's end), or -1 when the system cannot copy so
// for these two files or fails; the caller then copies through a buffer of its own, which
// also tells which side failed.
int64_t copyWithinSystem(SystemFile source, SystemFile destination, int64_t count);

// Moves to `position` bytes from the start; false on failure.
bool seekTo(SystemFile file, int64_t position);

// The file's length now, or -1 on failure.
int64_t currentLength(SystemFile file);

// Closes the file; false when the system reports a failure, such as a late write error.
// Unlike the calls above, an interrupted close is not made again (closeOnce says why); the
// file counts as closed either way.
bool closeFile(SystemFile& file);

// The length of the regular file at `path` (also through a symbolic link), or -1 when it
// cannot be opened for reading.
int64_t sizeOfFileAt(const std::string& path);

// The names in `folder` that `pattern` matches, at most `limit` of them (names only; a name
// is opened later, by the rules above). False, with the system's reason in `problem`, when
// the folder cannot be listed.
bool listFolder(const std::string& folder, const NamePattern& pattern, int64_t limit, std::vector<std::string>& names,
                FileProblem& problem);

// Makes way for a new file at `path`: removes a regular file or a symbolic link of that
// name (the link, never its target). A directory, FIFO, socket or device is left alone.
// False, with the system's reason in `problem`, when a file there could not be removed.
bool removeRegularFileOrLink(const std::string& path, FileProblem& problem);

// True when nothing, not even a dangling link, bears the name `path`.
bool nameIsFree(const std::string& path);

// Gives the file at `from` the name `to`, which must be free; false, with the system's
// reason in `problem`, otherwise.
bool renameToFreeName(const std::string& from, const std::string& to, FileProblem& problem);

// Removes the regular file at `path` only while that name still leads to the file
// `identity` names; false when it does not or the removal fails.
bool removeFileIfIdentical(const std::string& path, const FileIdentity& identity);
