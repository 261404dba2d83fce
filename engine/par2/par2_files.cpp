#include "engine/par2/par2_files.h"

#include <algorithm>
#include <thread>

#include "common/file_io.h"
#include "common/platform.h"
#include "engine/par2/gf16.h"
#include "engine/par2/gf16_region.h"

namespace {

// A failed result; a read or write failure without a problem of its own takes the system's
// last error as its reason.
Par2FilesResult failure(Par2FilesStatus status, const std::string& path, const FileProblem& problem = {})
{
    Par2FilesResult result;
    result.status = status;
    result.failedPath = path;
    result.problem = problem;
    const bool fromSystem = status == Par2FilesStatus::ReadFailed || status == Par2FilesStatus::WriteFailed;
    if (fromSystem && problem.failure == FailureNone)
        result.problem = {FailureSystem, lastSystemError()};
    return result;
}

// Reads `count` bytes at `offset` of the file at `path`; false unless all arrived.
bool readAt(const std::string& path, uint64_t offset, char* buffer, std::size_t count)
{
    SystemFile file = openForReading(path);
    if (!file.isOpen())
        return false;
    const bool read = seekTo(file, static_cast<int64_t>(offset)) &&
                      readFully(file, buffer, static_cast<int64_t>(count)) == static_cast<int64_t>(count);
    closeFile(file);
    return read;
}

bool readWindow(const Par2ProtectedFile& file, uint64_t offset, char* buffer, std::size_t count)
{
    if (!file.inMemory)
        return readAt(file.path, offset, buffer, count);
    if (offset > file.bytes.size() || count > file.bytes.size() - offset)
        return false;
    file.bytes.copy(buffer, count, static_cast<std::size_t>(offset));
    return true;
}

int64_t lengthOf(const Par2ProtectedFile& file)
{
    return file.inMemory ? static_cast<int64_t>(file.bytes.size()) : sizeOfFileAt(file.path);
}

bool writeAll(SystemFile& file, std::string_view bytes)
{
    return writeFully(file, bytes.data(), static_cast<int64_t>(bytes.size()));
}

Par2FilesResult describeFiles(Par2Writer& writer, const Par2Protection& protection)
{
    std::string firstBytes;
    for (std::size_t i = 0; i < protection.files.size(); ++i) {
        firstBytes.resize(static_cast<std::size_t>(std::min(par2HashedStart, writer.files[i].input.length)));
        if (!readWindow(protection.files[i], 0, firstBytes.data(), firstBytes.size()))
            return failure(Par2FilesStatus::ReadFailed, protection.files[i].path);
        describePar2File(writer, i, firstBytes);
    }
    settlePar2Set(writer);
    return {};
}

// Reads, hashes and mixes into `stripes` the current stripe's windows of every other file,
// from `first` on.
Par2FilesResult addEveryOtherWindow(Par2Writer& writer, const Par2Protection& protection, std::size_t first,
                                    std::vector<std::string>& stripes, std::string& window)
{
    const Par2Stripe& stripe = writer.stripe;
    for (std::size_t i = first; i < protection.files.size(); i += 2) {
        const uint64_t length = writer.files[i].input.length;
        const std::size_t count =
            stripe.offset >= length
                ? 0
                : static_cast<std::size_t>(std::min<uint64_t>(stripe.width, length - stripe.offset));
        if (count > 0 && !readWindow(protection.files[i], stripe.offset, window.data(), count))
            return failure(Par2FilesStatus::ReadFailed, protection.files[i].path);
        hashPar2Window(writer, i, window.data(), count);
        mixPar2Window(writer, i, window.data(), count, stripes);
    }
    return {};
}

// The volumes being written, one per exponent, in the writer's order.
struct Volumes {
    std::vector<std::string> paths;
    std::vector<SystemFile> files;
};

// Writes the stripe's bytes of every recovery slice to its volume.
Par2FilesResult writeStripeToVolumes(Par2Writer& writer, Volumes& volumes)
{
    const std::vector<std::string_view> stripes = finishPar2Stripe(writer);
    for (std::size_t e = 0; e < stripes.size(); ++e)
        if (!writeAll(volumes.files[e], stripes[e]))
            return failure(Par2FilesStatus::WriteFailed, volumes.paths[e]);
    return {};
}

// Feeds every stripe to the writer and writes the recovery slices' data to the volumes. MD5
// costs most (about 0.5 s of one core for 300 MiB), so the files of each stripe go to two
// threads, one taking the odd files into a partial sum of its own.
Par2FilesResult writeStripes(Par2Writer& writer, const Par2Protection& protection, Volumes& volumes)
{
    std::string windows[2] = {std::string(writer.stripeWidth, '\0'), std::string(writer.stripeWidth, '\0')};
    while (par2StripesLeft(writer)) {
        nextPar2Stripe(writer);
        std::vector<std::string> oddFiles = emptyPar2Stripes(writer);
        Par2FilesResult odd;
        std::thread second([&] { odd = addEveryOtherWindow(writer, protection, 1, oddFiles, windows[1]); });
        const Par2FilesResult even = addEveryOtherWindow(writer, protection, 0, writer.stripeBytes, windows[0]);
        second.join();
        if (even.status != Par2FilesStatus::Ok || odd.status != Par2FilesStatus::Ok)
            return even.status != Par2FilesStatus::Ok ? even : odd;
        addPar2PartialStripes(writer, oddFiles);
        const Par2FilesResult written = writeStripeToVolumes(writer, volumes);
        if (written.status != Par2FilesStatus::Ok)
            return written;
    }
    return {};
}

Par2FilesResult writeIndex(const std::string& path, const std::string& packets)
{
    SystemFile index = openForWriting(path, WriteMode::Replace);
    if (!index.isOpen())
        return failure(Par2FilesStatus::WriteFailed, path, index.problem);
    const bool written = writeAll(index, packets);
    if (!closeFile(index) || !written)
        return failure(Par2FilesStatus::WriteFailed, path);
    return {};
}

// Opens every volume and leaves room in each for its slice's start.
Par2FilesResult openVolumes(Volumes& volumes)
{
    for (const std::string& path : volumes.paths) {
        volumes.files.push_back(openForWriting(path, WriteMode::Replace));
        if (!volumes.files.back().isOpen())
            return failure(Par2FilesStatus::WriteFailed, path, volumes.files.back().problem);
        if (!writeAll(volumes.files.back(), std::string(par2RecoverySliceStartSize, '\0')))
            return failure(Par2FilesStatus::WriteFailed, path);
    }
    return {};
}

// Ends each volume with the critical packets, then writes its start, now that its MD5 is known.
Par2FilesResult finishVolumes(const Par2WriterOutput& output, Volumes& volumes)
{
    for (std::size_t e = 0; e < volumes.files.size(); ++e)
        if (!writeAll(volumes.files[e], output.criticalPackets) || !seekTo(volumes.files[e], 0) ||
            !writeAll(volumes.files[e], output.recoveryStarts[e]))
            return failure(Par2FilesStatus::WriteFailed, volumes.paths[e]);
    return {};
}

Par2FilesResult closeVolumes(Volumes& volumes, Par2FilesResult result)
{
    for (std::size_t e = 0; e < volumes.files.size(); ++e)
        if (!closeFile(volumes.files[e]) && result.status == Par2FilesStatus::Ok)
            result = failure(Par2FilesStatus::WriteFailed, volumes.paths[e]);
    return result;
}

// The volumes: room for each slice's start, the data stripe by stripe, the critical
// packets, and the starts last.
Par2FilesResult writeVolumes(Par2Writer& writer, const Par2Protection& protection, Par2WriterOutput& output)
{
    Volumes volumes;
    volumes.paths =
        protection.volumePaths.empty() ? std::vector<std::string>{protection.volumePath} : protection.volumePaths;
    Par2FilesResult result = openVolumes(volumes);
    if (result.status == Par2FilesStatus::Ok)
        result = writeStripes(writer, protection, volumes);
    if (result.status == Par2FilesStatus::Ok) {
        output = finishPar2Writer(writer);
        result = finishVolumes(output, volumes);
    }
    return closeVolumes(volumes, result);
}

void multiplyAddField(char* destination, const char* source, std::size_t length, uint16_t constant)
{
    gf16MultiplyAdd(reinterpret_cast<uint8_t*>(destination), reinterpret_cast<const uint8_t*>(source), length,
                    constant);
}

uint16_t fieldCoefficient(uint32_t inputNumber, uint32_t exponent)
{
    return par2InputFactor(static_cast<int32_t>(inputNumber), exponent);
}

std::vector<uint32_t> exponentsOf(const Par2Protection& protection)
{
    std::vector<uint32_t> exponents(std::max<std::size_t>(protection.volumePaths.size(), 1));
    for (std::size_t e = 0; e < exponents.size(); ++e)
        exponents[e] = static_cast<uint32_t>(e);
    return exponents;
}

}  // namespace

Par2Arithmetic par2FieldArithmetic()
{
    return {multiplyAddField, fieldCoefficient};
}

Par2FilesResult protectWithPar2(const Par2Protection& protection)
{
    std::vector<Par2InputFile> inputs;
    for (const Par2ProtectedFile& file : protection.files) {
        const int64_t length = lengthOf(file);
        if (length < 0)
            return failure(Par2FilesStatus::ReadFailed, file.path);
        inputs.push_back({file.name, static_cast<uint64_t>(length)});
    }
    Par2Writer writer;
    Par2FilesResult result;
    result.writerStatus = startPar2Writer(writer, std::move(inputs), protection.sliceSize, exponentsOf(protection),
                                          par2FieldArithmetic());
    if (result.writerStatus != Par2WriterStatus::Ok) {
        result.status = Par2FilesStatus::Refused;
        return result;
    }
    result = describeFiles(writer, protection);
    Par2WriterOutput output;
    if (result.status == Par2FilesStatus::Ok)
        result = writeVolumes(writer, protection, output);
    if (result.status == Par2FilesStatus::Ok)
        result = writeIndex(protection.indexPath, output.criticalPackets);
    return result;
}

namespace {

Par2Source sourceOf(SystemFile& file)
{
    Par2Source source;
    source.length = static_cast<uint64_t>(std::max<int64_t>(currentLength(file), 0));
    source.read = [&file](uint64_t offset, char* buffer, std::size_t count) -> int64_t {
        if (!seekTo(file, static_cast<int64_t>(offset)))
            return -1;
        return readFully(file, buffer, static_cast<int64_t>(count));
    };
    return source;
}

}  // namespace

Par2FilesResult readPar2Set(const std::vector<std::string>& paths, Par2Set& set)
{
    Par2Findings findings;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SystemFile file = openForReading(paths[i]);
        if (!file.isOpen())
            continue;  // a lost recovery file is as good as one without packets
        const Par2ScanStatus scanned = scanPar2Source(sourceOf(file), static_cast<uint32_t>(i), findings);
        closeFile(file);
        if (scanned != Par2ScanStatus::Ok)
            return failure(Par2FilesStatus::ReadFailed, paths[i]);
    }
    if (assemblePar2Set(findings, set) != Par2SetStatus::Ok)
        return failure(Par2FilesStatus::NoRecoverySet, paths.empty() ? std::string() : paths.front());
    return {};
}

namespace {

// Streams the file at `path` through `check`; false when it cannot be opened or read.
bool checkFileAt(const std::string& path, Par2FileCheck& check)
{
    SystemFile file = openForReading(path);
    if (!file.isOpen())
        return false;
    std::string buffer(par2StripeWidth, '\0');
    int64_t got = 0;
    while ((got = readFully(file, buffer.data(), static_cast<int64_t>(buffer.size()))) > 0)
        addToPar2FileCheck(check, buffer.data(), static_cast<std::size_t>(got));
    closeFile(file);
    return got == 0;
}

}  // namespace

bool par2FileMatches(const Par2FileEntry& entry, uint64_t sliceSize, const std::string& path)
{
    Par2FileCheck check;
    startPar2FileCheck(check, entry, sliceSize);
    const bool read = checkFileAt(path, check);
    return finishPar2FileCheck(check) && read;
}

namespace {

struct RebuildJob {
    const Par2Set& set;
    std::size_t lost;
    const std::vector<std::string>& par2Paths;
    const std::vector<std::string>& inputPaths;
    const std::string& outputPath;
    Par2LostSlice slice = {};       // the slice rebuilt
    bool keepsOtherSlices = false;  // the file's other slices are copied from it as it is
};

// Which slice of the lost file to rebuild: its one damaged slice when the file is there at
// its length and only that slice fails; else the whole file, when it fits in one slice.
Par2RebuildStatus chooseLostSlice(RebuildJob& job)
{
    const Par2FileEntry& entry = job.set.files[job.lost];
    const std::string& path = job.inputPaths[job.lost];
    if (entry.checksummed && sizeOfFileAt(path) == static_cast<int64_t>(entry.length)) {
        Par2FileCheck check;
        startPar2FileCheck(check, entry, job.set.sliceSize);
        const bool read = checkFileAt(path, check);
        finishPar2FileCheck(check);
        if (read && check.damagedSlices.size() == 1) {
            job.slice = {job.lost, check.damagedSlices.front()};
            job.keepsOtherSlices = true;
            return checkPar2SliceRebuild(job.set, job.slice);
        }
    }
    job.slice = {job.lost, 0};
    return checkPar2Rebuild(job.set, job.lost);
}

// The stripe of the lost slice at `offset`: the recovery slice's bytes there with every
// other input slice's bytes taken out.
Par2FilesResult rebuildStripe(const RebuildJob& job, uint64_t offset, std::string& stripe, std::string& window)
{
    const Par2RecoverySliceAt& recovery = par2RebuildSource(job.set);
    if (!readAt(job.par2Paths[recovery.source], recovery.dataOffset + offset, stripe.data(), stripe.size()))
        return failure(Par2FilesStatus::ReadFailed, job.par2Paths[recovery.source]);
    for (const Par2InputWindow& input : par2RebuildWindows(job.set, job.slice, offset, stripe.size())) {
        if (!readAt(job.inputPaths[input.file], input.fileOffset, window.data(), input.count))
            return failure(Par2FilesStatus::ReadFailed, job.inputPaths[input.file]);
        xorPar2Window(stripe.data(), window.data(), input.count);
    }
    return {};
}

// The bytes of slice `slice` of the lost file at `offset` within it, rebuilt or copied.
Par2FilesResult sliceStripe(const RebuildJob& job, uint64_t slice, uint64_t offset, std::string& stripe,
                            std::string& window, std::string_view& bytes)
{
    if (slice == job.slice.slice) {
        Par2FilesResult result = rebuildStripe(job, offset, stripe, window);
        bytes = par2RebuiltBytes(job.set, job.slice, offset, stripe);
        return result;
    }
    bytes = par2RebuiltBytes(job.set, {job.lost, slice}, offset, stripe);
    if (!readAt(job.inputPaths[job.lost], slice * job.set.sliceSize + offset, stripe.data(), bytes.size()))
        return failure(Par2FilesStatus::ReadFailed, job.inputPaths[job.lost]);
    return {};
}

Par2FilesResult writeRebuilt(const RebuildJob& job, SystemFile& output, Par2FileCheck& check)
{
    std::string stripe;
    std::string window(par2StripeWidth, '\0');
    const uint64_t length = job.set.files[job.lost].length;
    for (uint64_t slice = 0; slice * job.set.sliceSize < length; ++slice) {
        for (uint64_t offset = 0; offset < job.set.sliceSize && slice * job.set.sliceSize + offset < length;
             offset += par2StripeWidth) {
            stripe.assign(static_cast<std::size_t>(std::min<uint64_t>(par2StripeWidth, job.set.sliceSize - offset)),
                          '\0');
            std::string_view bytes;
            const Par2FilesResult result = sliceStripe(job, slice, offset, stripe, window, bytes);
            if (result.status != Par2FilesStatus::Ok)
                return result;
            addToPar2FileCheck(check, bytes.data(), bytes.size());
            if (!writeAll(output, bytes))
                return failure(Par2FilesStatus::WriteFailed, job.outputPath);
        }
    }
    return {};
}

}  // namespace

Par2FilesResult rebuildWithPar2(const Par2Set& set, std::size_t lost, const std::vector<std::string>& par2Paths,
                                const std::vector<std::string>& inputPaths, const std::string& outputPath)
{
    RebuildJob job{set, lost, par2Paths, inputPaths, outputPath};
    Par2FilesResult result;
    result.rebuildStatus = chooseLostSlice(job);
    if (result.rebuildStatus != Par2RebuildStatus::Ok) {
        result.status = Par2FilesStatus::CannotRebuild;
        return result;
    }
    SystemFile output = openForWriting(outputPath, WriteMode::CreateNew);
    if (!output.isOpen())
        return failure(Par2FilesStatus::WriteFailed, outputPath, output.problem);
    Par2FileCheck check;
    startPar2FileCheck(check, set.files[lost], set.sliceSize);
    result = writeRebuilt(job, output, check);
    const bool closed = closeFile(output);
    if (result.status == Par2FilesStatus::Ok && !closed)
        result = failure(Par2FilesStatus::WriteFailed, outputPath);
    if (result.status == Par2FilesStatus::Ok && !finishPar2FileCheck(check))
        result = failure(Par2FilesStatus::RebuiltMismatch, outputPath);
    if (result.status != Par2FilesStatus::Ok)
        removeFileIfIdentical(outputPath, output.identity);
    return result;
}
