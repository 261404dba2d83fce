#pragma once
#include "common/file_types.h"
#include "engine/par2/gf16_matrix.h"
#include "engine/par2/par2_rebuild.h"
#include "engine/par2/par2_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The thin layer that moves the PAR2 room's bytes through the project's file calls
// (common/file_io.h): protecting files, reading recovery files, rebuilding a file. It
// knows paths, not what they are to the caller.

enum class Par2FilesStatus {
    Ok,
    ReadFailed,       // `failedPath` could not be opened or read, or is shorter than it was
    WriteFailed,      // `failedPath` could not be written
    Refused,          // the writer refused the set: `writerStatus` says why
    NoRecoverySet,    // no intact Main packet in any of the files read
    CannotRebuild,    // `rebuildStatus` says why
    RebuiltMismatch,  // the rebuilt bytes fail the recovery checksums; nothing is left written
};

struct Par2FilesResult {
    Par2FilesStatus status = Par2FilesStatus::Ok;
    std::string failedPath;
    FileProblem problem;
    Par2WriterStatus writerStatus = Par2WriterStatus::Ok;
    Par2RebuildStatus rebuildStatus = Par2RebuildStatus::Ok;
};

// A file to protect: read from `path`, or, when `inMemory`, taken from `bytes` (a file
// that is written later, such as the last file of a set).
struct Par2ProtectedFile {
    std::string path;
    std::string name;  // its name in the set, UTF-8
    bool inMemory = false;
    std::string_view bytes = {};
};

struct Par2Protection {
    std::vector<Par2ProtectedFile> files;
    uint64_t sliceSize = 0;
    std::string indexPath;  // the critical packets only
    // volumePaths[e] holds the recovery slice of exponent e and the critical packets; when
    // it is empty, `volumePath` alone is written, with exponent 0.
    std::vector<std::string> volumePaths;
    std::string volumePath;
};

// The GF(2^16) arithmetic of engine/par2/gf16*, behind the writer's seam: the fastest
// multiply-add kernel the processor has, and the input constants to the exponent's power.
Par2Arithmetic par2FieldArithmetic();

// Writes the index and the volumes of `protection`, each replacing a file of its name.
Par2FilesResult protectWithPar2(const Par2Protection& protection);

// Reads every file of `paths` (source number = index) and assembles the recovery set. A
// file that cannot be read (a FIFO, a folder, no permission) is left out, as PAR2 clients
// leave it, and the set is assembled from the others: the result is then Ok and names the
// first such file in failedPath and problem. ReadFailed when no file could be read.
Par2FilesResult readPar2Set(const std::vector<std::string>& paths, Par2Set& set);

// A file of the set to rebuild: file `file` (in Main's order) into `outputPath`, a new
// file. An empty outputPath counts the file as missing without writing it (a file the
// caller will not open, such as one that is not among the set's own names).
struct Par2RebuildTarget {
    std::size_t file = 0;
    std::string outputPath;
};

// Rebuilds the files of `targets` from the recovery slices in `par2Paths` (source number =
// index, as readPar2Set was given them) and the other files at `inputPaths` (one per file of
// the set, in its order; every file that is not a target is taken as present and intact).
// A target that is there at its length keeps its intact slices and only its damaged ones
// are missing; otherwise all its slices are. Every missing slice of the set needs one
// intact recovery slice: their matrix is inverted (other recovery slices are tried when it
// is singular) and the missing slices are solved for in stripes, with the buffers held
// near 32 MiB however many are missing; time grows with (present slices + M) x M for M
// missing slices. Every output is checked against its file's slice MD5s and CRC-32s and
// its MD5 (one judged elsewhere by its length alone); when one fails, or anything fails,
// every output is removed.
Par2FilesResult rebuildFilesWithPar2(const Par2Set& set, const std::vector<Par2RebuildTarget>& targets,
                                     const std::vector<std::string>& par2Paths,
                                     const std::vector<std::string>& inputPaths);

// Whether rebuildFilesWithPar2 could rebuild the files of `targets` together: their lost
// slices counted as it counts them (a target there at its length is read here for its
// damaged slices) and planned; nothing is written.
Par2RebuildStatus checkFilesRebuildWithPar2(const Par2Set& set, const std::vector<Par2RebuildTarget>& targets,
                                            const std::vector<std::string>& inputPaths);

// A file of the set rebuilt into a place of a larger file: file `file` (in Main's order), its
// first byte at `offset`.
struct Par2PlacedTarget {
    std::size_t file = 0;
    uint64_t offset = 0;
};

// Rebuilds every slice of the files of `targets` into their places in one output file open
// for writing (named `outputPath` in a failure), as rebuildFilesWithPar2 solves for them,
// with every slice of a target counted missing (nothing of it is read). `outputs` are
// handles on that file, one per thread that solves: the stripes are taken in turn, so two
// handles halve the time on two cores (the buffers stay near 32 MiB in all). The bytes
// written are not checked here: the caller reads each place back against its file's
// recovery checksums (startPar2FileCheck), with whatever else it checks, before it uses
// them. Nothing else of the file is written, and the handles are left open.
Par2FilesResult rebuildFilesIntoPlaces(const Par2Set& set, const std::vector<Par2PlacedTarget>& targets,
                                       const std::vector<SystemFile>& outputs, const std::string& outputPath,
                                       const std::vector<std::string>& par2Paths,
                                       const std::vector<std::string>& inputPaths);

// Rebuilds file `lost` of `set` into `outputPath`: rebuildFilesWithPar2 with that one target.
Par2FilesResult rebuildWithPar2(const Par2Set& set, std::size_t lost, const std::vector<std::string>& par2Paths,
                                const std::vector<std::string>& inputPaths, const std::string& outputPath);

// Checks the file at `path` against `entry`: true when it is there, readable and matches.
bool par2FileMatches(const Par2FileEntry& entry, uint64_t sliceSize, const std::string& path);
