#pragma once
#include "engine/par2/par2_files.h"
#include "engine/set_check.h"
#include "engine/set_pass.h"
#include "common/sha256.h"

#include <cstdint>
#include <string>
#include <vector>

// A set's recovery data, seen from the one pass (engine/set_pass.h): which PAR2 files it
// has, what they can rebuild of the files the pass found missing or damaged, and the
// rebuild of as many of them as the recovery slices can solve for, each into a file of its
// own. The PAR2 format itself is engine/par2's,
// reached through par2_files.h only.

// The recovery files of the set that exist: NAME_parts.par2 and its volumes as a split
// writes them (NAME_parts.volE+1.par2, E of exponents 0 to 99 padded to 1 to 3 digits), and
// NAME.par2 and its volumes as a user who protected the set by hand names them. Which slices a file holds comes from its packets, not from its name.
std::vector<std::string> recoveryFilesOf(const std::string& baseName);

// The set's files that the report found missing or not as they were split, by number (0 the
// info file), each once.
std::vector<int32_t> damagedFilesOf(const SetReport& report);

// Judges the set's files that have no line in its list (every file, in a set without a list)
// by the recovery data's checksums, when the set has recovery data: a file that fails them
// counts as changed in the report. Files that did not open are left to the report.
void judgeUnlistedByRecovery(SetReport& report);

// Judges a set whose list holds other digests than its files by the recovery checksums:
// when every file its lines contradict matches them, and nothing else of the set is
// missing or damaged, the list is the damaged file (RecoveryVerdict::damagedLines) and the
// files count as sound. Then judges the files without a line as judgeUnlistedByRecovery.
void judgeByRecovery(SetReport& report);

// For a whole set: notes in the report when it has recovery files that cannot rebuild every
// one of its files.
void judgeRecoveryOfWholeSet(SetReport& report);

// The recovery data of a set, read: its files, the set they describe, and the path of each
// file of that set that is one of the set's own names (empty for any other name, which is
// never opened).
struct SetRecovery {
    std::vector<std::string> paths;
    Par2Set set;
    std::vector<std::string> inputPaths;
};

// The set's recovery files and what reading them gave, read ahead of judgeSetRecovery: a
// merge reads them while it still walks the set, once it meets a damaged part.
struct RecoveryReadAhead {
    std::vector<std::string> paths;
    Par2Set set;
    bool read = false;
    Par2FilesResult result;  // names a recovery file left out because it could not be read
};
RecoveryReadAhead readRecoveryAhead(std::vector<std::string> paths);

// Reads the set's recovery data (or takes what `ahead` read) and judges whether it can
// rebuild every one of the report's
// damaged files together (then each is rebuildable; otherwise none is, as rebuilding some
// would not make the set whole); the verdict goes into the report. Without a sound info
// record, the damaged files are the info file and the parts the recovery data names that
// are missing or fail its checksums. A single damaged part whose FileDesc or IFSC was lost
// in every copy is rebuildable only when the list has a line for it, which then judges it.
// `ahead`, when given, holds the recovery data already being read. False when there is no
// recovery data to read.
bool judgeSetRecovery(SetReport& report, SetRecovery& recovery, RecoveryReadAhead* ahead = nullptr);

// Whether the recovery data rebuilds the report's rebuildable files whole, every slice of
// each counted lost, as a rebuild into places needs; when it takes their intact slices
// too, they are rebuilt beside the merged file instead.
bool rebuildsDamagedWhole(const SetReport& report, const SetRecovery& recovery);

// Where file `fileNumber` of the set is rebuilt: beside the merged file in `folder`, under a
// name that is never a set's.
std::string rebuildingName(const std::string& folder, const std::string& baseName, int32_t fileNumber);

// Rebuilds the files of `rebuilt` together, each into its path, a new file; true when
// every one's bytes match the recovery checksums (otherwise nothing is left at any path).
bool rebuildSetFiles(const SetRecovery& recovery, const std::string& baseName, const std::vector<RebuiltFile>& rebuilt);

// A part of the set rebuilt into its place of the merged file: `length` bytes at `offset`.
struct PlacedPart {
    int32_t fileNumber = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// What reading a rebuilt place back found: whether its bytes match the part's recovery
// checksums (each slice's MD5 and CRC-32, the file's MD5 and length), and their SHA-256,
// for the caller to judge by the list.
struct PlacedVerdict {
    bool matchesRecovery = false;
    Sha256Digest digest;
};

// The length the recovery data records for file `fileNumber` of the set; -1 when it holds no
// description of it.
int64_t recoveryLengthOf(const SetRecovery& recovery, const std::string& baseName, int32_t fileNumber);

// Rebuilds the parts of `parts` together, each into its place of the merged file (`merged`,
// open for writing, at `mergedName`), from the recovery data and the set's other files, then
// reads every place back through a handle of its own that must lead to the same file (two
// at a time, one on each core) and gives each part's verdict. False when they cannot be
// rebuilt: a part whose recovery length is not its place's, too few recovery slices, a
// read or write that failed. The set's own files are only read.
bool rebuildIntoPlaces(const SetRecovery& recovery, const std::string& baseName, const std::vector<PlacedPart>& parts,
                       SystemFile merged, const std::string& mergedName, std::vector<PlacedVerdict>& verdicts);
