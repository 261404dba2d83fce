#pragma once
#include "common/status_codes.h"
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

// The layout every part set keeps, one rule for merge and verify: every part but the last
// has the same length (`fullPartSize`), and the last is not longer and not empty. Together
// they must also hold the recorded size. A `fullPartSize` below 0 means not known.
bool partSizeFitsLayout(int64_t size, int64_t fullPartSize, bool isLast);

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

// What a check of a part set found, without writing anything.
struct SetReport {
    // StatusOk when the set's name and info record are sound; otherwise the code a merge
    // would end with (StatusNotMergeable, StatusBadPartName, StatusInfoMissing,
    // StatusInfoInvalid), and nothing else below is filled.
    StatusCode recordCode = StatusOk;
    FileProblem infoProblem;  // why the info file could not be read, for StatusInfoMissing
    std::string baseName;     // the set's, once its name is sound
    InfoRecord record;
    PartList missingParts;    // parts that cannot be opened for reading
    PartList wrongSizeParts;  // parts whose size breaks the layout
    int64_t totalSize = 0;    // bytes of the parts that opened
    // With a checksum list, every part's bytes were read and hashed: the parts the list does
    // not vouch for, and whether it vouches for the info file. Without one, only sizes count.
    bool listFound = false;
    PartList changedParts;
    bool infoChanged = false;
    bool listInCodePage = false;  // the list names the set's files in a Windows code page
    PartList repeatedParts;       // parts that are the same file as a part before them

    bool whole() const
    {
        return recordCode == StatusOk && missingParts.count == 0 && wrongSizeParts.count == 0 &&
               totalSize == record.fileSize && changedParts.count == 0 && !infoChanged && repeatedParts.count == 0;
    }
};

// Checks the set that `setFilePath` (any of its files) belongs to: its info record is
// valid, parts 1 to partCount can be read, every part but the last has one common size,
// the last holds exactly what is left of the recorded file size (with no full part to
// go by, something and no more than that size), and the sizes add up to it. The common size is
// the one that more than half of parts 1 to partCount - 1 share; when none does, the
// last candidate of the majority vote, and then most of those parts count as wrong.
SetReport checkPartSet(const std::string& setFilePath);
