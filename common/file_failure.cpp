/*
 * Turns a recorded failure reason and error number into the short text printed after a file's
 * name.
 */
#include "common/file_failure.h"

#include "common/job_state.h"
#include "common/platform.h"

std::string failureText(FileFailureReason reason, int32_t systemError)
{
    // FailureNone and any value outside the enum fall through to the general "could not be used".
    // Only FailureSystem and FailureNotRemoved use the error number.
    switch (reason) {
    case FailureNone:
        break;
    case FailureSystem:
        return systemErrorText(systemError);
    case FailureSymbolicLink:
        return "is a symbolic link; not written through";
    case FailureOtherNames:
        return "has more than one name (a hard link); not written through";
    case FailureIsInput:
        return "is the file being split; not written over";
    case FailureNotRegular:
        return "is not a regular file";
    case FailureTooShort:
        return "ended before all its bytes were read";
    case FailureIsMergedFile:
        return "is the merged file itself; not read as a part";
    case FailureNotAsSplit:
        return "is not as it was split";
    case FailureNotRemoved:
        return "could not remove the earlier merged file: " + systemErrorText(systemError);
    }
    return "could not be used";
}

std::string pathTooLongText(std::size_t length)
{
    // pathCapacity - 1 is reported as the most characters that fit.
    return "the full path has " + std::to_string(length) + " characters; at most " + std::to_string(pathCapacity - 1) +
           " fit";
}
