#pragma once
#include "common/status_codes.h"
#include "engine/checksum_list.h"
#include "engine/part_set.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How many part numbers a report lists; the rest are only counted, so a report takes the
// same memory for a set of any size.
constexpr std::size_t listedPartsLimit = 20;

// Part numbers of one kind: the lowest listedPartsLimit of them, in ascending order
// whatever the order they were added in, each with why it could not be read where that
// applies, and how many there are.
struct PartList {
    std::vector<int32_t> first;
    std::vector<FileProblem> problems;  // beside `first`, for parts that could not be read
    int32_t count = 0;

    void add(int32_t partNumber, FileProblem problem = {})
    {
        ++count;
        const auto place = std::lower_bound(first.begin(), first.end(), partNumber);
        const auto index = place - first.begin();
        if (index < static_cast<std::ptrdiff_t>(listedPartsLimit)) {
            problems.insert(problems.begin() + index, problem);
            first.insert(place, partNumber);
        }
        if (first.size() > listedPartsLimit) {
            first.pop_back();
            problems.pop_back();
        }
    }
};

// The layout every part set keeps, one rule for merge and verify: the full part size is
// the size that most of parts 1 to partCount - 1 share (with a tie, or with two parts, the
// size of part 1); every part but the last has it, and the last holds exactly what the
// full parts leave of the recorded size (with no full part to go by, something and no more
// than that size). `sizes` holds each part's size by its number (4 bytes a part, so that
// 307,200 parts take 1.2 MB; a size past INT32_MAX is kept as INT32_MAX, which no part of a
// split has), -1 for a part that did not open; the full part size is -1 when no full part
// opened.
int64_t fullPartSizeOf(const std::vector<int32_t>& sizes);
bool partSizeFits(int64_t size, int32_t partNumber, int64_t fullPartSize, const InfoRecord& record);

// Which file each part that opened is, to find parts that are one file. Parts on the device
// of the first one are kept by their index alone: 16 bytes a part, 4.9 MB for 307,200.
struct PartIdentities {
    bool deviceKnown = false;
    uint64_t device = 0;
    std::vector<std::pair<uint64_t, int32_t>> onDevice;       // index, part number
    std::vector<std::pair<FileIdentity, int32_t>> elsewhere;  // parts on other devices
};

// Makes room for `partCount` parts at once, so that the list never grows by copying.
void reserveIdentities(PartIdentities& identities, int32_t partCount);
void notePartIdentity(PartIdentities& identities, const FileIdentity& identity, int32_t partNumber);

// Adds to `repeated` every part that is the same file as a part of a lower number (its
// bytes are that part's, not its own), and empties `identities`.
void findRepeatedParts(PartIdentities& identities, PartList& repeated);

// What the set's recovery data can do for it (engine/set_heal.h). Files are numbered as
// in the set: 0 the info file, 1 to partCount the parts.
struct RecoveryVerdict {
    bool found = false;                // an intact recovery set was read from the set's recovery files
    std::string indexName;             // the recovery file to hand a PAR2 client
    int32_t damagedFiles = 0;          // files of the set that are missing or not as they were split
    std::vector<int32_t> rebuildable;  // the damaged files the recovery data can rebuild
    std::vector<int32_t> rebuilt;      // the files a merge rebuilt and used
    std::vector<int32_t> rejected;     // rebuilt, but failing the recovery checksums or the list
    bool unlistedChecked = false;      // files without a line were judged by its checksums
    // A recovery file that could not be read, left out of the recovery data, and why.
    std::string unusedName;
    FileProblem unusedProblem;
    // Every file of the set matches its recovery checksums, but the list's lines for these
    // files (0 the info file) hold other digests: the list is the damaged file, and the
    // files count as sound.
    std::vector<int32_t> damagedLines;
    // Of a whole set that verify checked: recovery files are there, but they cannot rebuild
    // each file of the set (damaged, missing a volume, or of another set).
    bool spent = false;
};

// What one pass over a set found (engine/set_pass.h), for a merge and for a verify alike:
// each file's verdict, summed up by kind, and what the list is.
struct SetReport {
    // StatusOk when the set's name and info record are sound; otherwise the code a merge
    // would end with (StatusNotMergeable, StatusBadPartName, StatusInfoMissing,
    // StatusInfoInvalid), and nothing else below is filled.
    StatusCode recordCode = StatusOk;
    FileProblem infoProblem;  // why the info file could not be read, for StatusInfoMissing
    std::string baseName;     // the set's, once its name is sound
    InfoRecord record;

    // The list: absent, unreadable with the system's reason, or read, with how many of its
    // lines are in sha256sum's format, how many name the set's files in a Windows code page
    // (a list of an older Windows build, read where that code page is not the system's), and
    // which files of the set it holds no line for.
    std::string listName;
    ListState listState = ListState::Absent;
    FileProblem listProblem;
    int32_t listFormattedLines = 0;
    int32_t listCodePageLines = 0;
    PartList unlistedParts;
    bool infoUnlisted = false;

    PartList missingParts;    // parts that cannot be opened or read, each with why
    PartList wrongSizeParts;  // parts whose size breaks the layout
    PartList changedParts;    // parts whose line in the list holds another digest
    bool infoChanged = false;
    PartList repeatedParts;     // parts that are the same file as a part before them
    int64_t fullPartSize = -1;  // by the layout rule; -1 when no full part opened
    int64_t totalSize = 0;      // bytes of the parts that opened

    // A merge's own: whether it was asked to stop, whether it made a merged file and how
    // long that was when closed, and StatusNoSpace or StatusMergedNotWritten when the
    // merged file could not be made or written.
    bool stopped = false;
    bool mergedFileMade = false;
    int64_t mergedLength = -1;
    StatusCode destinationCode = StatusOk;

    // Looked at only when the set is not whole.
    RecoveryVerdict recovery;

    bool listRead() const { return listState == ListState::Read; }
    // The list was read and vouches for no file of the set.
    bool listVouchesForNone() const { return listRead() && infoUnlisted && unlistedParts.count == record.partCount; }
    // The list was read and holds a line for every file of the set.
    bool listCoversSet() const { return listRead() && !infoUnlisted && unlistedParts.count == 0; }
    bool partsSound() const
    {
        return missingParts.count == 0 && wrongSizeParts.count == 0 && totalSize == record.fileSize &&
               changedParts.count == 0 && !infoChanged && repeatedParts.count == 0;
    }
    bool whole() const
    {
        return recordCode == StatusOk && partsSound() && listState != ListState::Unreadable &&
               (listState == ListState::Absent || listCoversSet()) && recovery.damagedLines.empty();
    }
};

// Checks the set that `setFilePath` (any of its files) belongs to without writing
// anything: one pass over it without a destination (engine/set_pass.h).
SetReport checkPartSet(const std::string& setFilePath);
