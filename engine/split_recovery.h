#pragma once
#include "engine/part_set.h"

#include <cstdint>
#include <string>

// The recovery files a split writes beside its set when asked: PAR2 files with R recovery
// slices (exponents 0 to R-1, one per volume file) and one input slice per file of the set
// (every part, then the info file), so that any R lost or damaged files of the set, the
// info file included, can be rebuilt by any PAR2 client. The format itself is engine/par2's.

// A set with recovery has at most this many parts: PAR2 holds 32,768 input slices, and
// the info file takes one.
constexpr int32_t mostPartsWithRecovery = 32767;

// The most recovery slices a split writes (and never more than the set has files).
constexpr int32_t mostRecoverySlices = 100;

std::string recoveryIndexName(const std::string& baseName);
// NAME_parts.volE+1.par2 for the slice of exponent `exponent` of `sliceCount`, E padded
// with zeros to as many digits as `sliceCount` has, as par2cmdline pads its volume names.
std::string recoveryVolumeName(const std::string& baseName, int32_t exponent = 0, int32_t sliceCount = 1);

// The slice size: the larger of the part size and the info file's size, rounded up to a
// multiple of 4, so one slice holds any file of the set.
uint64_t recoverySliceSize(uint32_t partSize, uint64_t infoFileSize);

// The bytes the recovery files of the set take, at most: the recovery slices and a copy of
// the critical packets in the index and in each volume.
uint64_t recoveryFilesSize(const std::string& baseName, const InfoRecord& record, uint32_t partSize,
                           int32_t sliceCount = 1);

// Removes recovery files of the set's names that an earlier split left (the index and the
// volumes of any count a split writes): they would "repair" a new part back to the old
// set's bytes. False, with the file that stays noted for the job, when one cannot be
// removed.
bool removeEarlierRecovery(const std::string& baseName);

// Writes the recovery files, with `sliceCount` recovery slices, of the set whose parts are
// written and whose info file (`record`'s, `infoBytes`) is not yet. False, with the failing
// file noted for the job, when one could not be read or written, and false when the job was
// asked to stop meanwhile; the recovery files written so far are then removed.
bool writeSetRecovery(const std::string& baseName, const InfoRecord& record, const std::string& infoBytes,
                      uint32_t partSize, int32_t sliceCount = 1);
