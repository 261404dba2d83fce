#pragma once
#include "engine/par2/gf16_matrix.h"
#include "engine/par2/par2_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Judging a file against its recovery checksums, and the rebuild's bookkeeping: which input
// slices are missing and which recovery slices solve for them (the arithmetic is
// gf16_matrix.h's). The single-slice helpers below rebuild one lost slice from the recovery
// slice of exponent 0: the XOR of every input slice, each padded with zeros to the slice
// size. The work goes in stripes; nothing here reads or writes a file.

// A running check of a file's bytes, given in order, against its entry: each slice's MD5
// and CRC-32 (the last slice padded with zeros) and the whole file's MD5 and length.
struct Par2FileCheck {
    const Par2FileEntry* entry = nullptr;
    uint64_t sliceSize = 0;
    Md5Hash fileHash;
    Md5Hash sliceHash;
    uint32_t sliceCrc = 0;
    uint64_t seen = 0;
    uint64_t slicesMatched = 0;
    bool slicesMatch = true;
    std::vector<uint64_t> damagedSlices;  // the slices, by number, that failed their checksums
    // A file of one slice: until its slice ends, the slice's MD5 is the file's, hashed once
    // and copied at the slice's end (`sliceHash` is then not running).
    bool sharesFileHash = false;
};

void startPar2FileCheck(Par2FileCheck& check, const Par2FileEntry& entry, uint64_t sliceSize);
void addToPar2FileCheck(Par2FileCheck& check, const char* bytes, std::size_t count);
// True when the file had the entry's length and every checksum matched.
bool finishPar2FileCheck(Par2FileCheck& check);

enum class Par2RebuildStatus {
    Ok,
    FileNotDescribed,      // the lost file's FileDesc or IFSC is in no intact packet
    MoreThanOneSlice,      // the lost file spans several slices; one recovery slice rebuilds one
    NoRecoverySlice,       // no intact recovery slice of exponent 0
    OtherFileUnknown,      // another file of the set is not described, so its share is unknown
    TooFewRecoverySlices,  // fewer intact recovery slices than missing input slices
    Singular,              // no choice of the intact recovery slices can solve for the missing ones
    TooManyMissingSlices,  // more missing input slices than one rebuild solves for
};

// The most missing input slices one rebuild solves for. The plan's matrix costs 2 * M^2
// bytes (6 * M^2 while it is inverted) and O(M^3) steps: for 2,048 about 24 MiB and a few
// seconds, where PAR2's limit of 32,768 would take gigabytes and hours. A recovery file can
// claim any slice size, so without this bound a small hostile one could hold the job.
// Sets made with PAR2's usual 2,000 slices never need more.
constexpr std::size_t par2MostSolvedSlices = 2048;

// Plans how the set's intact recovery slices solve for `missingInputs` (input numbers, see
// par2InputSlices; at least one): Ok with `plan` filled, or why they cannot.
Par2RebuildStatus planPar2Rebuild(const Par2Set& set, const std::vector<int32_t>& missingInputs, Par2RebuildPlan& plan);

// Whether the files `lostFiles` (by index in the set, every slice of each missing) can be
// rebuilt together, every other file present and intact; for a caller that reports what
// the recovery data can rebuild before it rebuilds. Inverts the matrix once.
Par2RebuildStatus checkPar2FilesRebuild(const Par2Set& set, const std::vector<std::size_t>& lostFiles);

// One input slice of the set: slice `slice` of file `file`.
struct Par2LostSlice {
    std::size_t file = 0;
    uint64_t slice = 0;
};

// Whether file `lost` of the set can be rebuilt whole from its recovery slice of exponent
// 0, with every other file present and intact: it must fit in one slice.
Par2RebuildStatus checkPar2Rebuild(const Par2Set& set, std::size_t lost);

// Whether one slice of a file can be rebuilt, every other slice of the set being intact.
Par2RebuildStatus checkPar2SliceRebuild(const Par2Set& set, Par2LostSlice lost);

// The recovery slice of exponent 0 a rebuild uses.
const Par2RecoverySliceAt& par2RebuildSource(const Par2Set& set);

// A window of an input file to XOR into a stripe: `count` bytes at `fileOffset`.
struct Par2InputWindow {
    std::size_t file = 0;
    uint64_t fileOffset = 0;
    std::size_t count = 0;
};

// Every window of the other input slices that falls in the stripe [offset, offset +
// width) of the slice; windows past a file's end are left out (they are zeros).
std::vector<Par2InputWindow> par2RebuildWindows(const Par2Set& set, Par2LostSlice lost, uint64_t offset,
                                                std::size_t width);

// Whether a rebuild can take `entry` as an input or a target: described, and checksummed or
// judged elsewhere (Par2FileEntry::judgedElsewhere).
bool par2EntryRebuildable(const Par2FileEntry& entry);

// Every input slice of the set in input order (Main's file order, then slice by slice): the
// file and slice of input number i is slices[i]. False when a file is not described and
// checksummed or judged elsewhere (its slice count is then unknown) or the set has more
// than PAR2's inputs.
bool par2InputSlices(const Par2Set& set, std::vector<Par2LostSlice>& slices);

// The exponents of the set's intact recovery slices, each once, in the order found; and
// the slice of an exponent (nullptr when the set has none).
std::vector<uint32_t> par2AvailableExponents(const Par2Set& set);
const Par2RecoverySliceAt* par2RecoverySliceOf(const Par2Set& set, uint32_t exponent);

// Of a rebuilt stripe at `offset` within the lost slice, the bytes that belong to its file.
std::string_view par2RebuiltBytes(const Par2Set& set, Par2LostSlice lost, uint64_t offset, std::string_view stripe);
