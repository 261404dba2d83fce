#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Why a job could not use a file, beyond what its status code says.
enum FileFailureReason : int32_t {
    FailureNone = 0,
    FailureSystem,        // the system refused or failed: failedError holds its error number
    FailureSymbolicLink,  // the name is a symbolic link, which is never written through
    FailureOtherNames,    // the file has more than one name (hard links)
    FailureIsInput,       // the name is the input file itself
    FailureNotRegular,    // a directory, FIFO, socket or device where a regular file belongs
    FailureTooShort,      // the file ended before the bytes it was expected to hold
    FailureNotRemoved,    // an earlier file of the name could not be removed: failedError says why
    FailureIsMergedFile,  // a part that is the merged file itself, which is never read as a part
    FailureNotAsSplit,    // a file of a set that its checksum list, its layout or another part contradicts
};

// Why a file could not be used, in a few plain words: the system's own words for
// FailureSystem (`systemError` is its error number), the program's for the others.
std::string failureText(FileFailureReason reason, int32_t systemError);

// Why a full path of `length` characters cannot be used: it does not fit a path buffer.
std::string pathTooLongText(std::size_t length);
