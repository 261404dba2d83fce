#include "engine/par2/par2_files.h"

#include <algorithm>
#include <thread>

#include "common/file_io.h"
#include "common/platform.h"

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

// Feeds every stripe to the writer and writes the recovery slice's data to `volume`. MD5
// costs most (about 0.5 s of one core for 300 MiB), so the files of each stripe go to two
// threads, one taking the odd files into a partial sum of its own.
Par2FilesResult writeStripes(Par2Writer& writer, const Par2Protection& protection, SystemFile& volume)
{
    std::string windows[2] = {std::string(par2StripeWidth, '\0'), std::string(par2StripeWidth, '\0')};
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
        if (!writeAll(volume, finishPar2Stripe(writer).front()))
            return failure(Par2FilesStatus::WriteFailed, protection.volumePath);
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

// The volume: room for the slice's start, the data stripe by stripe, the critical packets,
// and the start last, once its MD5 is known.
Par2FilesResult writeVolume(Par2Writer& writer, const Par2Protection& protection, Par2WriterOutput& output)
{
    SystemFile volume = openForWriting(protection.volumePath, WriteMode::Replace);
    if (!volume.isOpen())
        return failure(Par2FilesStatus::WriteFailed, protection.volumePath, volume.problem);
    Par2FilesResult result;
    if (!writeAll(volume, std::string(par2RecoverySliceStartSize, '\0')))
        result = failure(Par2FilesStatus::WriteFailed, protection.volumePath);
    if (result.status == Par2FilesStatus::Ok)
        result = writeStripes(writer, protection, volume);
    if (result.status == Par2FilesStatus::Ok) {
        output = finishPar2Writer(writer);
        if (!writeAll(volume, output.criticalPackets) || !seekTo(volume, 0) ||
            !writeAll(volume, output.recoveryStarts.front()))
            result = failure(Par2FilesStatus::WriteFailed, protection.volumePath);
    }
    if (!closeFile(volume) && result.status == Par2FilesStatus::Ok)
        result = failure(Par2FilesStatus::WriteFailed, protection.volumePath);
    return result;
}

}  // namespace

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
    result.writerStatus = startPar2Writer(writer, std::move(inputs), protection.sliceSize, {0});
    if (result.writerStatus != Par2WriterStatus::Ok) {
        result.status = Par2FilesStatus::Refused;
        return result;
    }
    result = describeFiles(writer, protection);
    Par2WriterOutput output;
    if (result.status == Par2FilesStatus::Ok)
        result = writeVolume(writer, protection, output);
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

bool par2FileMatches(const Par2FileEntry& entry, uint64_t sliceSize, const std::string& path)
{
    SystemFile file = openForReading(path);
    if (!file.isOpen())
        return false;
    Par2FileCheck check;
    startPar2FileCheck(check, entry, sliceSize);
    std::string buffer(par2StripeWidth, '\0');
    int64_t got = 0;
    while ((got = readFully(file, buffer.data(), static_cast<int64_t>(buffer.size()))) > 0)
        addToPar2FileCheck(check, buffer.data(), static_cast<std::size_t>(got));
    closeFile(file);
    return got == 0 && finishPar2FileCheck(check);
}

namespace {

struct RebuildJob {
    const Par2Set& set;
    std::size_t lost;
    const std::vector<std::string>& par2Paths;
    const std::vector<std::string>& inputPaths;
    const std::string& outputPath;
};

// The stripe of the lost file's slice at `offset`: the recovery slice's bytes there with
// every other input slice's bytes taken out.
Par2FilesResult rebuildStripe(const RebuildJob& job, uint64_t offset, std::string& stripe, std::string& window)
{
    const Par2RecoverySliceAt& recovery = par2RebuildSource(job.set);
    if (!readAt(job.par2Paths[recovery.source], recovery.dataOffset + offset, stripe.data(), stripe.size()))
        return failure(Par2FilesStatus::ReadFailed, job.par2Paths[recovery.source]);
    for (const Par2InputWindow& input : par2RebuildWindows(job.set, job.lost, offset, stripe.size())) {
        if (!readAt(job.inputPaths[input.file], input.fileOffset, window.data(), input.count))
            return failure(Par2FilesStatus::ReadFailed, job.inputPaths[input.file]);
        xorPar2Window(stripe.data(), window.data(), input.count);
    }
    return {};
}

Par2FilesResult writeRebuilt(const RebuildJob& job, SystemFile& output, Par2FileCheck& check)
{
    std::string stripe;
    std::string window(par2StripeWidth, '\0');
    for (uint64_t offset = 0; offset < job.set.files[job.lost].length; offset += par2StripeWidth) {
        stripe.assign(static_cast<std::size_t>(std::min<uint64_t>(par2StripeWidth, job.set.sliceSize - offset)), '\0');
        const Par2FilesResult result = rebuildStripe(job, offset, stripe, window);
        if (result.status != Par2FilesStatus::Ok)
            return result;
        const std::string_view rebuilt = par2RebuiltBytes(job.set, job.lost, offset, stripe);
        addToPar2FileCheck(check, rebuilt.data(), rebuilt.size());
        if (!writeAll(output, rebuilt))
            return failure(Par2FilesStatus::WriteFailed, job.outputPath);
    }
    return {};
}

}  // namespace

Par2FilesResult rebuildWithPar2(const Par2Set& set, std::size_t lost, const std::vector<std::string>& par2Paths,
                                const std::vector<std::string>& inputPaths, const std::string& outputPath)
{
    Par2FilesResult result;
    result.rebuildStatus = checkPar2Rebuild(set, lost);
    if (result.rebuildStatus != Par2RebuildStatus::Ok) {
        result.status = Par2FilesStatus::CannotRebuild;
        return result;
    }
    SystemFile output = openForWriting(outputPath, WriteMode::CreateNew);
    if (!output.isOpen())
        return failure(Par2FilesStatus::WriteFailed, outputPath, output.problem);
    Par2FileCheck check;
    startPar2FileCheck(check, set.files[lost], set.sliceSize);
    result = writeRebuilt(RebuildJob{set, lost, par2Paths, inputPaths, outputPath}, output, check);
    const bool closed = closeFile(output);
    if (result.status == Par2FilesStatus::Ok && !closed)
        result = failure(Par2FilesStatus::WriteFailed, outputPath);
    if (result.status == Par2FilesStatus::Ok && !finishPar2FileCheck(check))
        result = failure(Par2FilesStatus::RebuiltMismatch, outputPath);
    if (result.status != Par2FilesStatus::Ok)
        removeFileIfIdentical(outputPath, output.identity);
    return result;
}
