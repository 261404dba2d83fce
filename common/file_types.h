#pragma once
#include "common/file_failure.h"

#include <cstddef>
#include <cstdint>
#include <string>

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

// The names a folder listing keeps: those that begin with `prefix` (compared exactly) and
// end with `suffix` (compared without regard to ASCII case, as ".par2" and ".PAR2" are
// the same kind of file to a user).
struct NamePattern {
    std::string prefix;
    std::string suffix;

    bool matches(const std::string& name) const
    {
        if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0)
            return false;
        const std::size_t start = name.size() - suffix.size();
        for (std::size_t at = 0; at < suffix.size(); ++at) {
            if (lowerAscii(name[start + at]) != lowerAscii(suffix[at]))
                return false;
        }
        return true;
    }

    static char lowerAscii(char letter) { return letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter; }
};
