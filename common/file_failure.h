#pragma once
#include <cstdint>

// Why a job could not use a file, beyond what its status code says.
enum FileFailureReason : int32_t {
    FailureNone = 0,
    FailureSystem,        // the system refused or failed: failedError holds its error number
    FailureSymbolicLink,  // the name is a symbolic link, which is never written through
    FailureOtherNames,    // the file has more than one name (hard links)
    FailureIsInput,       // the name is the input file itself
    FailureNotRegular,    // a directory, FIFO, socket or device where a regular file belongs
    FailureTooShort,      // the file ended before the bytes it was expected to hold
    FailureIsMergedFile,  // a part that is the merged file itself, which is never read as a part
    FailureNotAsSplit,    // a file of a set that its checksum list, its layout or another part contradicts
};
