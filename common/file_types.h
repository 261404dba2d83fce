#pragma once
#include "common/file_failure.h"

#include <cstdint>

// The plain records that the file calls (common/system_file_calls.h) and the rules built
// on them (common/file_io.h) pass around. Nothing here calls the system.

// Which file an open file is, for telling that two names lead to the same one.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Why a file could not be used: for FailureSystem, `error` is the system's error number,
// taken right after the failing call.
struct FileProblem {
    FileFailureReason failure = FailureNone;
    int32_t error = 0;
};

// An open file of the system; `descriptor` is negative when the open failed, and then
// `problem` says why.
struct SystemFile {
    int descriptor = -1;
    int64_t length = 0;  // the file's length when it was opened
    FileIdentity identity;
    FileProblem problem;
    bool isOpen() const { return descriptor >= 0; }
};

enum class FileKind { Missing, Regular, Directory, SymbolicLink, Other };

// What the system says of a file.
struct FileFacts {
    FileKind kind = FileKind::Missing;
    uint64_t links = 0;
    int64_t length = 0;
    FileIdentity identity;
};
