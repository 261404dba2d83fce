#pragma once
#include "common/status_codes.h"
#include "engine/part_set.h"

#include <cstdint>
#include <string>
#include <vector>

// How many part numbers a report lists; the rest are only counted, so a report takes the
// same memory for a set of any size.
constexpr std::size_t listedPartsLimit = 20;

// Part numbers of one kind: the first listedPartsLimit of them, each with why it could not
// be read where that applies, and how many there are.
struct PartList {
    std::vector<int32_t> first;
    std::vector<FileProblem> problems;  // beside `first`, for parts that could not be read
    int32_t count = 0;

    void add(int32_t partNumber, FileProblem problem = {})
    {
        if (first.size() < listedPartsLimit) {
            first.push_back(partNumber);
            problems.push_back(problem);
        }
        ++count;
    }
};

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

    bool whole() const
    {
        return recordCode == StatusOk && missingParts.count == 0 && wrongSizeParts.count == 0 &&
               totalSize == record.fileSize;
    }
};

// Checks the set that `setFilePath` (any of its files) belongs to: its info record is
// valid, parts 1 to partCount can be read, every part but the last has one common size,
// the last holds exactly what is left of the recorded file size (with no full part to
// go by, something and no more than that size), and the sizes add up to it. The common size is
// the one that more than half of parts 1 to partCount - 1 share; when none does, the
// last candidate of the majority vote, and then most of those parts count as wrong.
SetReport checkPartSet(const std::string& setFilePath);
