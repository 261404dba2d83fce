#pragma once
#include "engine/par2/par2_packets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes a PAR 2.0 recovery set for files that each fit in one slice, in a bounded amount
// of memory: the recovery slices are made one stripe at a time (a window of every file at
// the same offset), and each stripe's bytes go to their offset in the volume file at once.
// The writer produces bytes and offsets; the caller reads the files and writes the results
// (par2_files.h does that through the project's file calls).
//
// Order of calls:
//   startPar2Writer                          what the set is
//   describePar2File for every file          the first 16 KiB of each file
//   settlePar2Set                            file IDs, Main's order, the set ID
//   while par2StripesLeft:
//       nextPar2Stripe                       where the next stripe is
//       addPar2Window for every file         that file's bytes in the stripe (count 0 past its end)
//       finishPar2Stripe                     the recovery slices' bytes of the stripe
//   finishPar2Writer                         the critical packets and the slices' headers
//
// The volume of exponent e is: its 68-byte start (header and exponent), the slice's data
// (written stripe by stripe at par2RecoverySliceStartSize + stripe offset), then the
// critical packets. The index file is the critical packets alone.

struct Par2InputFile {
    std::string name;  // UTF-8, as FileDesc carries it
    uint64_t length = 0;
};

// The GF(2^16) arithmetic that recovery slices of exponent 1 and up need; exponent 0 is a
// plain XOR and needs none of it.
struct Par2Arithmetic {
    // destination ^= constant × source, over GF(2^16) on little-endian 16-bit words;
    // `length` is even.
    void (*multiplyAdd)(char* destination, const char* source, std::size_t length, uint16_t constant) = nullptr;
    // The constant that input slice `inputNumber` (0-based, in Main's order) is multiplied
    // by in the recovery slice of `exponent`.
    uint16_t (*coefficient)(uint32_t inputNumber, uint32_t exponent) = nullptr;
};

enum class Par2WriterStatus {
    Ok,
    NoFiles,
    TooManyFiles,      // more than par2MostInputSlices
    SliceSizeInvalid,  // zero or not a multiple of 4
    FileEmpty,         // an empty file has no slice to protect
    FileLargerThanSlice,
    NoExponent,
    NoArithmetic,  // an exponent from 1 on without Par2Arithmetic
};

// A stripe of the recovery slices: `width` bytes from `offset` within the slice.
struct Par2Stripe {
    uint64_t offset = 0;
    std::size_t width = 0;
};

struct Par2WriterFile {
    Par2InputFile input;
    Par2Id id;
    Md5Digest md5Of16k;
    Md5Hash hash;  // the file's bytes, then its slice's padding
    Md5Digest md5;
    uint32_t crc32 = 0;
    uint32_t inputNumber = 0;
    bool ended = false;
};

struct Par2Writer {
    uint64_t sliceSize = 0;
    std::vector<Par2WriterFile> files;
    std::vector<uint32_t> exponents;
    Par2Arithmetic arithmetic;
    Par2Main main;
    Par2Id setId;
    std::vector<Md5Hash> recoveryHashes;   // one per exponent
    std::vector<std::string> stripeBytes;  // one per exponent, of the current stripe
    Par2Stripe stripe;
    std::size_t stripeWidth = 0;  // par2WriterStripeWidth of the exponents' count
    uint64_t nextOffset = 0;
};

struct Par2WriterOutput {
    std::string criticalPackets;              // Main, FileDesc and IFSC of each file, Creator
    std::vector<std::string> recoveryStarts;  // per exponent: the 68 bytes before its data
};

// The widest stripe; the writer holds one stripe per exponent.
constexpr std::size_t par2StripeWidth = 1 << 20;

// The stripe width for `exponentCount` recovery slices: par2StripeWidth up to 16 of them,
// then narrower, so that the writer's stripes and a caller's partial sums stay near 32 MiB
// together (64 KiB at the least).
std::size_t par2WriterStripeWidth(std::size_t exponentCount);

Par2WriterStatus startPar2Writer(Par2Writer& writer, std::vector<Par2InputFile> files, uint64_t sliceSize,
                                 std::vector<uint32_t> exponents, const Par2Arithmetic& arithmetic = {});

// `firstBytes` are the first min(16 KiB, length) bytes of file `file`.
void describePar2File(Par2Writer& writer, std::size_t file, std::string_view firstBytes);

void settlePar2Set(Par2Writer& writer);

bool par2StripesLeft(const Par2Writer& writer);
Par2Stripe nextPar2Stripe(Par2Writer& writer);

// The bytes `file` holds in the current stripe: min(width, length - offset) bytes, none
// when the file ends before the stripe. Every file is added once per stripe, in any order:
// its slice's zero padding is hashed there.
void addPar2Window(Par2Writer& writer, std::size_t file, const char* bytes, std::size_t count);

// The two halves of addPar2Window, for a caller that spreads the files of a stripe over
// threads. Hashing touches only that file's state, so two threads may hash two different
// files at once. Mixing adds the window to `stripes`: the writer's own stripeBytes, or a
// partial sum of the caller's (from emptyPar2Stripes), added in with addPar2PartialStripes
// before the stripe finishes; sums of several threads may be added in any order. The
// coefficient function of Par2Arithmetic may then be called from several threads.
void hashPar2Window(Par2Writer& writer, std::size_t file, const char* bytes, std::size_t count);
void mixPar2Window(const Par2Writer& writer, std::size_t file, const char* bytes, std::size_t count,
                   std::vector<std::string>& stripes);
std::vector<std::string> emptyPar2Stripes(const Par2Writer& writer);
void addPar2PartialStripes(Par2Writer& writer, const std::vector<std::string>& partial);

// The stripe's bytes of each exponent's recovery slice, in the order of `exponents`; valid
// until the next stripe starts.
std::vector<std::string_view> finishPar2Stripe(Par2Writer& writer);

Par2WriterOutput finishPar2Writer(Par2Writer& writer);

// Where the data of a recovery slice starts in its volume file.
inline uint64_t par2VolumeDataOffset(uint64_t sliceOffset)
{
    return par2RecoverySliceStartSize + sliceOffset;
}
