#pragma once
#include "engine/par2/par2_packets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads what PAR2 files hold, taking hostile bytes calmly. A file is scanned for packets,
// resynchronising on the magic after anything that is not one; a packet counts only when
// its MD5 matches, and until then nothing in it but its length (to skip an intact packet)
// is used. Critical packets are read whole (they are small); a recovery slice is never
// loaded: it is recorded by where its data lies, and its MD5 is checked by streaming it.
// Names in FileDesc are kept as data and never used as paths. Nothing here opens a file:
// the bytes come through Par2Source (par2_files.h gives one for a file on disk).

struct Par2Source {
    uint64_t length = 0;
    // Reads up to `count` bytes at `offset` into `buffer`; returns the bytes read (fewer
    // only at the end), or -1 when the read fails.
    std::function<int64_t(uint64_t offset, char* buffer, std::size_t count)> read;
};

// A recovery slice found in a scanned file: its data lies at `dataOffset` in source
// `source` (the number the scan was given), `dataLength` bytes.
struct Par2RecoverySliceAt {
    Par2Id setId;
    uint32_t exponent = 0;
    uint32_t source = 0;
    uint64_t dataOffset = 0;
    uint64_t dataLength = 0;
};

template <typename Body>
struct Par2Found {
    Par2Id setId;
    Body body;
};

// Every intact packet found in the scanned files, whatever set it belongs to.
struct Par2Findings {
    std::vector<Par2Found<Par2Main>> mains;
    std::vector<Par2Found<Par2FileDescription>> descriptions;
    std::vector<Par2Found<Par2SliceChecksums>> checksums;
    std::vector<Par2RecoverySliceAt> recoverySlices;
    uint64_t intactPackets = 0;
    uint64_t damagedPackets = 0;  // a magic whose packet fails its MD5, is cut short or cannot be parsed
};

enum class Par2ScanStatus { Ok, ReadFailed };

// Adds what the source holds to `findings`. Time is linear in the source's length: the
// bytes streamed to check large packets are bounded by a small multiple of it.
Par2ScanStatus scanPar2Source(const Par2Source& source, uint32_t sourceNumber, Par2Findings& findings);

// One file of a recovery set, in Main's order.
struct Par2FileEntry {
    Par2Id id;
    bool described = false;  // a FileDesc was found
    Md5Digest md5;
    Md5Digest md5Of16k;
    uint64_t length = 0;
    std::string name;
    bool checksummed = false;  // an IFSC was found with one entry per slice
    // Without an intact FileDesc or IFSC, described by the caller (its name and length): a
    // rebuild makes it, checks nothing but its length, and leaves its bytes to the caller to
    // judge.
    bool judgedElsewhere = false;
    std::vector<Par2SliceChecksum> slices;
};

struct Par2Set {
    Par2Id setId;
    uint64_t sliceSize = 0;
    std::vector<Par2FileEntry> files;
    std::vector<Par2RecoverySliceAt> recoverySlices;  // of this set, data of one slice each
};

enum class Par2SetStatus {
    Ok,
    NoMain,              // no intact Main packet in any file
    TooManyInputSlices,  // the described files have more slices than PAR2 allows
};

// Builds the recovery set of the first intact Main found, from the packets of that set.
// Files without an intact FileDesc or IFSC stay in the list, not described or not
// checksummed; recovery slices whose length is not the slice size are left out.
Par2SetStatus assemblePar2Set(const Par2Findings& findings, Par2Set& set);

// True when `name` could be a plain file name in the set's folder: not empty, no folder
// separator of either system, no drive, not "." or "..", no control character.
bool par2NameIsPlain(const std::string& name);
