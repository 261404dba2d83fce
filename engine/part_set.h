#pragma once
#include "common/file_io.h"
#include "common/sha256.h"
#include "common/status_codes.h"

#include <cstdint>
#include <string>

// The on-disk layout of a part set: the names of its files and its info record.
//
//   part N     baseName + "_part" + N + ".qv"       bytes of the input, raw
//   info file  baseName + "_part0.qvo"              the info record, flipHighBits applied
//   list       baseName + "_parts.sha256"           the SHA-256 of each file, as sha256sum writes them
//   merged     baseName + "_merged" + extension     written by a merge
//
// The plain info record is infoSignature "." partCount extension "." fileSize, with no
// line end; the extension's own leading '.' separates it from the count.

extern const char infoSignature[];

// The largest file a split accepts, 300 MB of 1,048,576 bytes; a record claiming a larger
// fileSize is invalid, which also bounds partCount.
constexpr int32_t largestSplitFile = 300 * 1024 * 1024;

// Every byte with its highest bit toggled; the transform is its own inverse.
std::string flipHighBits(std::string bytes);

std::string partName(const std::string& baseName, int32_t partNumber);
std::string infoName(const std::string& baseName);
std::string checksumListName(const std::string& baseName);
// A recorded extension of "." alone stands for an input without extension.
std::string mergedName(const std::string& baseName, const std::string& extension);

// The split side's cut of an input path at the last '.' of its file name. A file name
// without '.' keeps the whole path as baseName and records the extension ".".
struct SplitNames {
    std::string baseName;
    std::string extension;
};
SplitNames splitNamesOf(const std::string& inputPath);

// `path` moved into `folder`: the folder, one separator and the path's file name. An empty
// folder leaves the path as it is.
std::string placedIn(const std::string& folder, const std::string& path);

// The merge side's baseName, derived from the name of any file of a set: the path up to
// its last '_'. StatusNotMergeable when the extension is neither ".qv" nor ".qvo",
// StatusBadPartName when the file name holds no '_'; StatusOk otherwise.
StatusCode baseNameOfSetFile(const std::string& setFilePath, std::string& baseName);

struct InfoRecord {
    int32_t partCount = 0;
    std::string extension;
    int32_t fileSize = 0;
};

// The plain (untransformed) record text.
std::string plainInfoRecord(const InfoRecord& record);

// The bytes of the info file of `record`: its plain text with flipHighBits applied. A split
// builds them once, to check, hash and write them.
std::string infoFileBytes(const InfoRecord& record);

// The entry that `fileName` (a name without folder, as a checksum list holds it) stands for
// in the set whose files are named from `stem` (the last component of its baseName): 0 for
// the info file, N for part N of 1 to partCount, or -1 for any other name.
int32_t entryOfName(const std::string& fileName, const std::string& stem, int32_t partCount);

// Whether `fileName` is the name of a file of some set of `partCount` parts, whatever its
// stem: the info file's, or part N's of 1 to partCount.
bool namesFileOfSomeSet(const std::string& fileName, int32_t partCount);

// The number of parts of `partSize` bytes that hold `fileSize` bytes, the last part taking
// what remains: the quotient rounded up. 0 when `partSize` is 0, of which no part is made.
int32_t partCountFor(int64_t fileSize, uint32_t partSize);

// The last component of `path`: the file name alone.
std::string fileNameOf(const std::string& path);

// The longest file name (last component of a path) that file systems take.
constexpr std::size_t longestFileName = 255;

// Whether a set could be merged back, and if not, why.
enum class Mergeability { Mergeable, ExtensionNotRecordable, NamesTooLong };

// Whether the set of `record` under `baseName` could be merged back: its info file must
// read back as the same count, extension and size (the extension holds no byte the reader
// refuses and none that the transform turns into a line end), and every name of the set
// (its last part, its info file, its checksum list, its merged file) must fit a path of at
// most 259 characters, so that any of them can be chosen for a merge, and a file name of
// at most 255 characters.
// `infoBytes` are the record's infoFileBytes.
Mergeability mergeabilityOf(const std::string& baseName, const InfoRecord& record, const std::string& infoBytes);
Mergeability mergeabilityOf(const std::string& baseName, const InfoRecord& record);

// Writes `infoBytes` as the info file of `baseName` under the writing rules of file_io.h, replacing an
// earlier regular file; with `notThis`, that file (the split's input) is refused too.
// StatusInfoNotCreated when it cannot be opened, written or closed in full, with the
// reason in `problem` when one is given; StatusOk otherwise.
StatusCode writeInfoFile(const std::string& baseName, const std::string& infoBytes,
                         const FileIdentity* notThis = nullptr, FileProblem* problem = nullptr);

// Judges one decoded record line. StatusInfoInvalid when it is not a valid record;
// StatusOk with `record` filled otherwise.
StatusCode parseInfoLine(const std::string& decodedLine, InfoRecord& record);

// Judges the bytes at the start of an info file: its first line (up to the first 0x0A
// byte), decoded, as parseInfoLine does. `bytes` holds the whole file or at least
// infoReadLimit bytes of it.
StatusCode parseInfoFileStart(const std::string& bytes, InfoRecord& record);

// How many bytes of an info file are read at most: a record line is a few hundred bytes,
// and a longer one is refused rather than read whole into memory.
constexpr int32_t infoReadLimit = 64 * 1024 + 1;

// Reads and validates the info file of `baseName`: StatusInfoMissing when it cannot be
// opened or read (with the reason in `problem` when one is given), StatusInfoInvalid when
// its record is not valid, StatusOk with `record` filled. With `fileDigest`, the digest of
// every byte of the file goes there as well, from the same reading.
StatusCode readInfoFile(const std::string& baseName, InfoRecord& record, FileProblem* problem = nullptr,
                        Sha256Digest* fileDigest = nullptr);
// The same for the info file at `path`, such as one rebuilt from the recovery data.
StatusCode readInfoFileAt(const std::string& path, InfoRecord& record, FileProblem* problem = nullptr,
                          Sha256Digest* fileDigest = nullptr);
