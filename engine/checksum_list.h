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

// How a set's list was found.
enum class ListState {
    Absent,      // nothing at its name
    Unreadable,  // something is there, but it cannot be opened or read to its end
    Read,        // read to its end and indexed
};

// What a merge or verify learns from a set's list, without holding the list: for each
// entry (0 for the info file, N for part N) where the one line that vouches for it
// starts. A name with no line, or with lines of different digests, is vouched for by none.
// Only names of the set count; a line naming any other file is ignored and never opened.
//
// Read leniently, since every line is still checked: a UTF-8 byte-order mark, a UTF-16
// list (either byte order) that starts with its mark, CR LF ends and names written as
// "./NAME" are read as the lines they mean. A UTF-16 list is decoded into `decoded` and
// looked up there; any other list is looked up in the file.
struct ChecksumList {
    ListState state = ListState::Absent;
    FileProblem problem;  // why an Unreadable list could not be used
    SystemFile file;
    std::vector<uint64_t> lineOffsets;  // by entry: the offset of the line's digest, or a mark
    int32_t formattedLines = 0;         // lines in sha256sum's format, of any name
    std::string decoded;                // a UTF-16 list, as UTF-8
    // The piece of the list read last, so that lines in order are read in large pieces.
    std::string block;
    uint64_t blockStart = 0;
};

// Reads the list of the set `baseName` with `partCount` parts and keeps it open for
// judgeByList. A name that leads nowhere is Absent; one that cannot be opened or read to
// its end (no permission, a directory or FIFO, a symbolic link loop) is Unreadable, with
// the system's reason.
ChecksumList readChecksumList(const std::string& baseName, int32_t partCount);

// Whether the list holds a line (one digest, or lines that disagree) for `entry`.
bool listHasLineFor(const ChecksumList& list, int32_t entry);

enum class LineVerdict { NoLine, Agrees, Differs };

// Judges `digest` by the list's line for `entry`: Differs when the line, or one of lines
// that disagree, does not hold it. Not for two threads at once on one list.
LineVerdict judgeByList(ChecksumList& list, int32_t entry, const Sha256Digest& digest);

void closeChecksumList(ChecksumList& list);
