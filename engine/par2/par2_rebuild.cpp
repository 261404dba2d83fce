/*
 * Checks a file's bytes against its recovery entry slice by slice, and answers the questions a
 * rebuild asks before it runs: whether a lost slice or set of files can be solved for, which
 * recovery slice and input windows feed a stripe, and which bytes of a rebuilt stripe belong to
 * the file. A file check runs start, then add for each run of bytes in order, then finish. The
 * check object carries the running hashes between calls and points at the entry, which must
 * outlive it. The single-slice path lists the other inputs' windows for the caller to XOR with the
 * exponent-0 slice. The multi-file path numbers every input slice and hands the missing numbers to
 * the planner.
 */
#include "engine/par2/par2_rebuild.h"

#include <algorithm>
#include <cstring>

#include "common/crc32.h"

namespace {

// Ends the current slice, padded to the slice size, and compares it with its entry.
void endSlice(Par2FileCheck& check, uint64_t sliceBytes)
{
    // sliceBytes is the slice's real length; the rest up to sliceSize is zeros, hashed without
    // being stored. E.g. slice size 1000 and a last slice of 300 bytes adds 700 zeros.
    const uint64_t padding = check.sliceSize - sliceBytes;
    // A one-slice file never ran sliceHash: the file's MD5 so far holds exactly the slice's bytes,
    // so its state is copied before padding, leaving fileHash unpadded for the whole-file test.
    if (check.sharesFileHash)
        copyMd5(check.fileHash, check.sliceHash);
    // From here on sliceHash runs, so any later slice is hashed on its own and finish can close
    // it.
    check.sharesFileHash = false;
    addZerosToMd5(check.sliceHash, padding);
    const Par2SliceChecksum found{finishMd5(check.sliceHash), addZerosToCrc32(check.sliceCrc, padding)};
    const uint64_t index = check.slicesMatched;
    // slicesMatched counts slices ended, matched or not, so it is this slice's number; a slice
    // past the entry's list is a mismatch.
    const bool matches = index < check.entry->slices.size() && check.entry->slices[index] == found;
    check.slicesMatch = check.slicesMatch && matches;
    // The list of damaged numbers is capped at PAR2's input limit so an overlong stream cannot
    // grow it without bound; slicesMatch still records every failure.
    if (!matches && check.damagedSlices.size() < par2MostInputSlices)
        check.damagedSlices.push_back(index);
    ++check.slicesMatched;
    startMd5(check.sliceHash);
    check.sliceCrc = 0;
}

bool isOtherDescribed(const Par2Set& set, std::size_t lost)
{
    for (std::size_t i = 0; i < set.files.size(); ++i)
        if (i != lost && !set.files[i].described)
            return false;
    return true;
}

}  // namespace

void startPar2FileCheck(Par2FileCheck& check, const Par2FileEntry& entry, uint64_t sliceSize)
{
    // Reset first, or a reused check would keep the previous file's counts and damaged slices.
    check = Par2FileCheck{};
    check.entry = &entry;
    check.sliceSize = sliceSize;
    // A file no longer than one slice hashes its bytes once, into fileHash, instead of into two
    // MD5s.
    check.sharesFileHash = entry.length <= sliceSize;
    startMd5(check.fileHash);
    if (!check.sharesFileHash)
        startMd5(check.sliceHash);
}

void addToPar2FileCheck(Par2FileCheck& check, const char* bytes, std::size_t count)
{
    // The whole count goes into the file's MD5 at once; only the slice hash and CRC need cutting
    // at slice boundaries.
    addToMd5(check.fileHash, bytes, count);
    while (count > 0) {
        const uint64_t inSlice = check.seen % check.sliceSize;
        // piece stops at the current slice's end. E.g. slice size 1000, 900 bytes seen and 250
        // given: 100 bytes end slice 0, then 150 start slice 1.
        const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(count, check.sliceSize - inSlice));
        if (!check.sharesFileHash)
            addToMd5(check.sliceHash, bytes, piece);
        check.sliceCrc = addToCrc32(check.sliceCrc, bytes, piece);
        check.seen += piece;
        bytes += piece;
        count -= piece;
        // A slice ending exactly on the last byte given is ended here, so finish sees inSlice 0
        // and does not end it twice.
        if (check.seen % check.sliceSize == 0)
            endSlice(check, check.sliceSize);
    }
}

bool finishPar2FileCheck(Par2FileCheck& check)
{
    // A non-zero remainder is a short last slice, ended with padding; an empty file ends no slice
    // and so needs an entry of no slices.
    const uint64_t inSlice = check.seen % check.sliceSize;
    if (inSlice != 0)
        endSlice(check, inSlice);
    const bool fileMatches = finishMd5(check.fileHash) == check.entry->md5;
    if (!check.sharesFileHash)
        finishMd5(check.sliceHash);
    // A file cut short at a slice boundary matches every slice it has; only the length and
    // slice-count tests catch it.
    return check.entry->checksummed && check.seen == check.entry->length && fileMatches && check.slicesMatch &&
           check.slicesMatched == check.entry->slices.size();
}

Par2RebuildStatus checkPar2Rebuild(const Par2Set& set, std::size_t lost)
{
    const Par2FileEntry& entry = set.files[lost];
    // One recovery slice rebuilds one input slice, so a whole file qualifies only when it spans
    // one slice; an undescribed entry falls through and the slice check reports it.
    if (entry.described && entry.checksummed && par2SliceCount(entry.length, set.sliceSize) > 1)
        return Par2RebuildStatus::MoreThanOneSlice;
    return checkPar2SliceRebuild(set, {lost, 0});
}

Par2RebuildStatus checkPar2SliceRebuild(const Par2Set& set, Par2LostSlice lost)
{
    const Par2FileEntry& entry = set.files[lost.file];
    // Checks go target first, then the recovery slice, then the other files, so the status names
    // the first thing missing.
    if (!entry.described || !entry.checksummed || lost.slice >= par2SliceCount(entry.length, set.sliceSize))
        return Par2RebuildStatus::FileNotDescribed;
    const bool hasExponentZero = std::any_of(set.recoverySlices.begin(), set.recoverySlices.end(),
                                             [](const Par2RecoverySliceAt& slice) { return slice.exponent == 0; });
    if (!hasExponentZero)
        return Par2RebuildStatus::NoRecoverySlice;
    if (!isOtherDescribed(set, lost.file))
        return Par2RebuildStatus::OtherFileUnknown;
    return Par2RebuildStatus::Ok;
}

const Par2RecoverySliceAt& par2RebuildSource(const Par2Set& set)
{
    // Precondition: an Ok from checkPar2SliceRebuild or checkPar2Rebuild, which proves an
    // exponent-0 slice exists; the first found is used.
    return *std::find_if(set.recoverySlices.begin(), set.recoverySlices.end(),
                         [](const Par2RecoverySliceAt& slice) { return slice.exponent == 0; });
}

std::vector<Par2InputWindow> par2RebuildWindows(const Par2Set& set, Par2LostSlice lost, uint64_t offset,
                                                std::size_t width)
{
    std::vector<Par2InputWindow> windows;
    for (std::size_t file = 0; file < set.files.size(); ++file) {
        const uint64_t length = set.files[file].length;
        for (uint64_t slice = 0; slice * set.sliceSize < length; ++slice) {
            const uint64_t at = slice * set.sliceSize + offset;
            const bool isLost = file == lost.file && slice == lost.slice;
            // E.g. slice size 1000, a file of 2300 bytes, offset 200, width 150: windows at 200
            // and 1200 of 150 bytes and at 2200 of 100; the last slice's bytes past 2300 are zeros
            // and change no XOR.
            if (!isLost && at < length)
                windows.push_back({file, at, static_cast<std::size_t>(std::min<uint64_t>(width, length - at))});
        }
    }
    return windows;
}

bool par2EntryRebuildable(const Par2FileEntry& entry)
{
    return entry.described && (entry.checksummed || entry.judgedElsewhere);
}

bool par2InputSlices(const Par2Set& set, std::vector<Par2LostSlice>& slices)
{
    slices.clear();
    for (std::size_t file = 0; file < set.files.size(); ++file) {
        const Par2FileEntry& entry = set.files[file];
        if (!par2EntryRebuildable(entry))
            return false;
        const uint64_t count = par2SliceCount(entry.length, set.sliceSize);
        // Written as a subtraction so the running total cannot overflow; slices.size() never
        // exceeds the limit, since each file's count is checked before its slices go in.
        if (count > par2MostInputSlices - slices.size())
            return false;
        for (uint64_t slice = 0; slice < count; ++slice)
            slices.push_back({file, slice});
    }
    return true;
}

std::vector<uint32_t> par2AvailableExponents(const Par2Set& set)
{
    std::vector<uint32_t> exponents;
    // Keeps the first appearance of each exponent; a duplicate recovery slice adds no equation.
    for (const Par2RecoverySliceAt& slice : set.recoverySlices)
        if (std::find(exponents.begin(), exponents.end(), slice.exponent) == exponents.end())
            exponents.push_back(slice.exponent);
    return exponents;
}

const Par2RecoverySliceAt* par2RecoverySliceOf(const Par2Set& set, uint32_t exponent)
{
    for (const Par2RecoverySliceAt& slice : set.recoverySlices)
        if (slice.exponent == exponent)
            return &slice;
    return nullptr;
}

Par2RebuildStatus planPar2Rebuild(const Par2Set& set, const std::vector<int32_t>& missingInputs, Par2RebuildPlan& plan)
{
    // Checked before planning, so the planner's matrix stays within par2MostSolvedSlices squared.
    if (missingInputs.size() > par2MostSolvedSlices)
        return Par2RebuildStatus::TooManyMissingSlices;
    const std::vector<uint32_t> exponents = par2AvailableExponents(set);
    switch (par2PlanRebuild(missingInputs, exponents, plan)) {
    case Par2PlanOutcome::Ready:
        return Par2RebuildStatus::Ok;
    case Par2PlanOutcome::TooFew:
        // With no recovery slice at all the caller is told there is none, not merely too few.
        return exponents.empty() ? Par2RebuildStatus::NoRecoverySlice : Par2RebuildStatus::TooFewRecoverySlices;
    case Par2PlanOutcome::Singular:
        return Par2RebuildStatus::Singular;
    // Invalid input, like any outcome not listed, is reported as OtherFileUnknown.
    case Par2PlanOutcome::Invalid:
        break;
    }
    return Par2RebuildStatus::OtherFileUnknown;
}

Par2RebuildStatus checkPar2FilesRebuild(const Par2Set& set, const std::vector<std::size_t>& lostFiles)
{
    for (std::size_t file : lostFiles)
        if (file >= set.files.size() || !par2EntryRebuildable(set.files[file]))
            return Par2RebuildStatus::FileNotDescribed;
    std::vector<Par2LostSlice> inputs;
    if (!par2InputSlices(set, inputs))
        return Par2RebuildStatus::OtherFileUnknown;
    std::vector<int32_t> missing;
    // Each input number is tested once, so duplicates in lostFiles still give each missing number
    // once.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (std::find(lostFiles.begin(), lostFiles.end(), inputs[i].file) != lostFiles.end())
            missing.push_back(static_cast<int32_t>(i));
    // Nothing to solve when the lost files have no slices, e.g. lostFiles empty or every lost file
    // of length 0.
    if (missing.empty())
        return Par2RebuildStatus::Ok;
    Par2RebuildPlan plan;
    // The plan is built only to learn its outcome, inverting the matrix once, and is then dropped.
    return planPar2Rebuild(set, missing, plan);
}

std::string_view par2RebuiltBytes(const Par2Set& set, Par2LostSlice lost, uint64_t offset, std::string_view stripe)
{
    // E.g. slice size 1000, file length 2300, slice 2: a stripe at offset 0 starts at 2000 and
    // keeps at most 300 bytes; one at offset 400 starts at 2400, past the end, and yields nothing.
    const uint64_t at = lost.slice * set.sliceSize + offset;
    const uint64_t length = set.files[lost.file].length;
    if (at >= length)
        return {};
    return stripe.substr(0, static_cast<std::size_t>(std::min<uint64_t>(stripe.size(), length - at)));
}
