#include "common/file_io.h"

#include "common/platform.h"
#include "common/system_file_calls.h"

#include <cerrno>

namespace {

SystemFile failedOpen(FileFailureReason reason, int32_t error = 0)
{
    SystemFile file;
    file.problem = {reason, error};
    return file;
}

// Closes a file that was opened but may not be used, and says why.
SystemFile refuse(SystemFile& file, FileFailureReason reason, int32_t error = 0)
{
    closeFile(file);
    return failedOpen(reason, error);
}

// Why a name could not be opened for writing: the name itself tells a symbolic link or a
// special file apart from what the system's error number says.
SystemFile whyNotWritable(const std::string& path, int32_t error)
{
    FileFacts facts;
    if (factsOfName(path, facts)) {
        if (facts.kind == FileKind::SymbolicLink)
            return failedOpen(FailureSymbolicLink);
        if (facts.kind == FileKind::Directory)
            return failedOpen(FailureSystem, EISDIR);
        if (facts.kind == FileKind::Other)
            return failedOpen(FailureNotRegular);
    }
    return failedOpen(FailureSystem, error);
}

// Keeps an open regular file, with its length and identity; closes anything else and says
// why. A directory is described by the system's own error number, as its open would be.
SystemFile refuseUnlessRegular(SystemFile& file, const FileFacts& facts)
{
    if (facts.kind == FileKind::Directory)
        return refuse(file, FailureSystem, EISDIR);
    if (facts.kind == FileKind::SymbolicLink)
        return refuse(file, FailureSymbolicLink);
    if (facts.kind != FileKind::Regular)
        return refuse(file, FailureNotRegular);
    file.length = facts.length;
    file.identity = facts.identity;
    return file;
}

// Learns the facts of a file just opened and keeps it only when it is a regular file.
SystemFile keepIfRegular(SystemFile& file, FileFacts& facts)
{
    if (!factsOfOpenFile(file, facts)) {
        const int32_t error = lastSystemError();
        return refuse(file, FailureSystem, error);
    }
    return refuseUnlessRegular(file, facts);
}

// Puts an opened file in the state the mode asks for: emptied, or standing at its end.
bool prepareForMode(SystemFile file, WriteMode mode)
{
    if (mode == WriteMode::Append)
        return file.length == 0 || seekTo(file, file.length);
    return file.length == 0 || cutToZero(file);
}

}  // namespace

SystemFile openForReading(const std::string& path)
{
    SystemFile file = openToRead(path);
    if (!file.isOpen())
        return failedOpen(FailureSystem, lastSystemError());
    FileFacts facts;
    return keepIfRegular(file, facts);
}

SystemFile openForWriting(const std::string& path, WriteMode mode, const FileIdentity* notThis)
{
    SystemFile file = openToWrite(path, mode == WriteMode::CreateNew);
    if (!file.isOpen())
        return whyNotWritable(path, lastSystemError());
    FileFacts facts;
    file = keepIfRegular(file, facts);
    if (!file.isOpen())
        return file;
    if (notThis != nullptr && facts.identity == *notThis)
        return refuse(file, FailureIsInput);
    if (facts.links > 1)
        return refuse(file, FailureOtherNames);
    if (!prepareForMode(file, mode)) {
        const int32_t error = lastSystemError();
        return refuse(file, FailureSystem, error);
    }
    if (mode == WriteMode::Replace)
        file.length = 0;
    return file;
}

int64_t readFully(SystemFile file, char* buffer, int64_t count)
{
    int64_t total = 0;
    while (total < count) {
        const int64_t got = readOnce(file, buffer + total, count - total);
        if (got < 0 && lastSystemError() == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

int64_t copyWithinSystem(SystemFile source, SystemFile destination, int64_t count)
{
    for (;;) {
        const int64_t copied = copyRangeOnce(source, destination, count);
        if (copied >= 0 || lastSystemError() != EINTR)
            return copied;
    }
}

bool writeFully(SystemFile file, const char* bytes, int64_t count)
{
    int64_t total = 0;
    while (total < count) {
        const int64_t put = writeOnce(file, bytes + total, count - total);
        if (put < 0 && lastSystemError() == EINTR)
            continue;
        // A write that moves nothing reports no error of its own; without one of ours the
        // reason left by some earlier call would stand.
        if (put == 0)
            errno = EIO;
        if (put <= 0)
            return false;
        total += put;
    }
    return true;
}

bool seekTo(SystemFile file, int64_t position)
{
    return seekOnce(file, position);
}

bool closeFile(SystemFile& file)
{
    if (!file.isOpen())
        return false;
    const bool closed = closeOnce(file);
    file.descriptor = -1;
    return closed;
}

int64_t currentLength(SystemFile file)
{
    FileFacts facts;
    return factsOfOpenFile(file, facts) ? facts.length : -1;
}

int64_t sizeOfFileAt(const std::string& path)
{
    SystemFile file = openForReading(path);
    if (!file.isOpen())
        return -1;
    closeFile(file);
    return file.length;
}

bool listFolder(const std::string& folder, const NamePattern& pattern, int64_t limit, std::vector<std::string>& names,
                FileProblem& problem)
{
    if (namesInFolder(folder, pattern, limit, names))
        return true;
    problem = {FailureSystem, lastSystemError()};
    return false;
}

bool removeRegularFileOrLink(const std::string& path, FileProblem& problem)
{
    FileFacts facts;
    if (!factsOfName(path, facts))
        return true;  // nothing known there to remove; creating the new file will say why
    if (facts.kind != FileKind::Regular && facts.kind != FileKind::SymbolicLink)
        return true;
    if (removeName(path))
        return true;
    problem = {FailureSystem, lastSystemError()};
    return false;
}

bool nameIsFree(const std::string& path)
{
    FileFacts facts;
    return factsOfName(path, facts) && facts.kind == FileKind::Missing;
}

bool renameToFreeName(const std::string& from, const std::string& to, FileProblem& problem)
{
    if (renameNoReplace(from, to))
        return true;
    problem = {FailureSystem, lastSystemError()};
    return false;
}

bool removeFileIfIdentical(const std::string& path, const FileIdentity& identity)
{
    SystemFile file = openForReading(path);
    if (!file.isOpen())
        return false;
    const bool same = file.identity == identity;
    closeFile(file);
    return same && removeName(path);
}
