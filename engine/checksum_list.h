#pragma once
#include "common/file_io.h"
#include "common/sha256.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A set's checksum list, baseName + "_parts.sha256": one line per part written in full, in
// order, then one for the info file, each as sha256sum writes it, so that
// `sha256sum -c` checks a set:
//
//   <64 lower-case hex digits><space><space><file name without its folder><LF>
//
// A name holding a backslash, LF or CR is written escaped (\\, \n, \r) on a line that
// starts with a backslash. Lines end with LF on every platform.

// One line for `fileName`, LF included.
std::string checksumLine(const Sha256Digest& digest, const std::string& fileName);

// Judges one line, its LF removed (a CR before it is allowed): 64 hex digits in either
// case, a space, a space or '*', and a name, escaped when the line starts with a
// backslash. False for any other line, which a reader ignores.
bool parseChecksumLine(std::string_view line, Sha256Digest& digest, std::string& fileName);

// Writes a list line by line, through a buffer of its own, under the writing rules of
// file_io.h. `problem` keeps the first failure; once one happened, nothing more is written.
struct ChecksumListWriter {
    std::string name;
    SystemFile file;
    std::string pending;
    FileProblem problem;
};

// Creates (or empties) the list `name`; with `notThis`, that file (the split's input) is
// refused too. False with `problem` filled when it cannot be opened.
bool openChecksumListForWriting(ChecksumListWriter& writer, const std::string& name, const FileIdentity* notThis);
void addChecksumLine(ChecksumListWriter& writer, const Sha256Digest& digest, const std::string& fileName);
// Writes what is pending and closes the list; false when any write or the close failed.
bool closeChecksumListWriter(ChecksumListWriter& writer);

// What a merge or verify learns from a set's list, without holding the list: for each
// entry (0 for the info file, N for part N) where the one line that vouches for it
// starts. A name with no line, or with lines of different digests, is vouched for by none.
// Only names of the set count; a line naming any other file is ignored and never opened.
// Names are UTF-8; on Windows a name that is not is read in the system's ANSI code page, as
// an older Windows build wrote it.
struct ChecksumList {
    bool found = false;  // the set has a list that could be opened
    SystemFile file;
    std::vector<uint64_t> lineOffsets;  // by entry: the offset of the line's digest, or a mark
    // Lines whose names have the form of the set's but are not UTF-8 and could not be read
    // in a code page of this system: a list an older Windows build wrote in its ANSI code
    // page, read where there is none (elsewhere than on Windows). They vouch for nothing.
    uint32_t codePageLines = 0;
    // The piece of the list read last, so that lines in order are read in large pieces.
    std::string block;
    uint64_t blockStart = 0;
};

// Reads the list of the set `baseName` with `partCount` parts and keeps it open for
// listVouchesFor. A list that cannot be opened counts as no list; one that cannot be read
// to its end vouches for what was read before the failure.
ChecksumList readChecksumList(const std::string& baseName, int32_t partCount);

// True when the list holds exactly one digest for `entry` and it is `digest`. Not for two
// threads at once on one list.
bool listVouchesFor(ChecksumList& list, int32_t entry, const Sha256Digest& digest);

void closeChecksumList(ChecksumList& list);
