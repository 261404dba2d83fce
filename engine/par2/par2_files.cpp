#include "engine/par2/par2_files.h"

#include <algorithm>
#include <atomic>
#include <iterator>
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

namespace {

template <typename Found>
void moveAppend(std::vector<Found>& all, std::vector<Found>& more)
{
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Adds what the scan of one file found to the findings of those before it.
void addFindings(Par2Findings& all, Par2Findings& one)
{
    moveAppend(all.mains, one.mains);
    moveAppend(all.descriptions, one.descriptions);
    moveAppend(all.checksums, one.checksums);
    moveAppend(all.recoverySlices, one.recoverySlices);
    all.intactPackets += one.intactPackets;
    all.damagedPackets += one.damagedPackets;
}

// Scans every file of `paths` into findings of its own, two at a time, one on each core
// (checking the recovery packets' MD5 costs most). `problems[i]` tells why file i could
// not be opened or read.
void scanFiles(const std::vector<std::string>& paths, std::vector<Par2Findings>& findings,
               std::vector<FileProblem>& problems)
{
    findings.assign(paths.size(), {});
    problems.assign(paths.size(), {});
    std::atomic<std::size_t> next{0};
    const auto scanInTurn = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            SystemFile file = openForReading(paths[i]);
            if (!file.isOpen()) {
                problems[i] = file.problem;
                continue;
            }
            if (scanPar2Source(sourceOf(file), static_cast<uint32_t>(i), findings[i]) != Par2ScanStatus::Ok)
                problems[i] = {FailureSystem, lastSystemError()};
            closeFile(file);
        }
    };
    std::thread second(scanInTurn);
    scanInTurn();
    second.join();
}

}  // namespace

Par2FilesResult readPar2Set(const std::vector<std::string>& paths, Par2Set& set)
{
    std::vector<Par2Findings> found;
    std::vector<FileProblem> problems;
    scanFiles(paths, found, problems);
    Par2FilesResult result;
    Par2Findings findings;
    std::size_t read = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (problems[i].failure == FailureNone) {
            addFindings(findings, found[i]);
            ++read;
        } else if (result.failedPath.empty()) {
            result.failedPath = paths[i];
            result.problem = problems[i];
        }
    }
    if (read == 0 && !result.failedPath.empty())
        return failure(Par2FilesStatus::ReadFailed, result.failedPath, result.problem);
    if (assemblePar2Set(findings, set) != Par2SetStatus::Ok)
        return failure(Par2FilesStatus::NoRecoverySet, paths.empty() ? std::string() : paths.front());
    return result;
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

// A rebuild under way: the set's input slices, which are missing, the plan that solves for
// them, and the open outputs.
struct SetRebuild {
    const Par2Set& set;
    const std::vector<std::string>& par2Paths;
    const std::vector<std::string>& inputPaths;
    const std::vector<Par2RebuildTarget>& targets;
    std::vector<Par2LostSlice> inputs;  // by input number
    std::vector<bool> missing;          // by input number
    std::vector<int32_t> missingInputs;
    Par2RebuildPlan plan;
    std::vector<bool> keepsSlices;    // by target: its file is there and keeps intact slices
    std::vector<SystemFile> outputs;  // by target; closed for a target without an output
    std::vector<bool> created;        // by target: its output was created by us
    // By target: a file of one slice, rebuilt whole, comes out in order and is checked as
    // it is written; any other output is read back and checked once closed.
    std::vector<bool> checkedAsWritten;
    std::vector<Par2FileCheck> checks;
    std::vector<int> targetOfFile;  // by file of the set: its target, or -1
    // By target: where its file's first byte goes in its output (0 but for a placed target).
    std::vector<uint64_t> places;
    bool everySliceLost = false;  // a placed rebuild counts every slice of a target lost
};

// The slices of a target's file that are lost: only the damaged ones when the file is
// there at its length, so that its intact slices are kept; else every one.
std::vector<uint64_t> lostSlicesOf(const SetRebuild& job, const Par2RebuildTarget& target, bool& keepsSlices)
{
    keepsSlices = false;
    const Par2FileEntry& entry = job.set.files[target.file];
    const std::string& path = job.inputPaths[target.file];
    if (!job.everySliceLost && !target.outputPath.empty() && !entry.judgedElsewhere &&
        sizeOfFileAt(path) == static_cast<int64_t>(entry.length)) {
        Par2FileCheck check;
        startPar2FileCheck(check, entry, job.set.sliceSize);
        const bool read = checkFileAt(path, check);
        finishPar2FileCheck(check);
        keepsSlices = read && check.damagedSlices.size() < par2SliceCount(entry.length, job.set.sliceSize);
        if (keepsSlices)
            return check.damagedSlices;
    }
    std::vector<uint64_t> all(par2SliceCount(entry.length, job.set.sliceSize));
    for (uint64_t slice = 0; slice < all.size(); ++slice)
        all[slice] = slice;
    return all;
}

// Counts the missing input slices of the whole set and plans how to solve for them.
Par2RebuildStatus planSetRebuild(SetRebuild& job)
{
    for (const Par2RebuildTarget& target : job.targets)
        if (!par2EntryRebuildable(job.set.files[target.file]))
            return Par2RebuildStatus::FileNotDescribed;
    if (!par2InputSlices(job.set, job.inputs))
        return Par2RebuildStatus::OtherFileUnknown;
    job.missing.assign(job.inputs.size(), false);
    job.targetOfFile.assign(job.set.files.size(), -1);
    std::vector<int32_t> firstInput(job.set.files.size(), 0);
    for (std::size_t i = job.inputs.size(); i-- > 0;)
        firstInput[job.inputs[i].file] = static_cast<int32_t>(i);
    job.keepsSlices.assign(job.targets.size(), false);
    for (std::size_t t = 0; t < job.targets.size(); ++t) {
        job.targetOfFile[job.targets[t].file] = static_cast<int>(t);
        bool keeps = false;
        for (uint64_t slice : lostSlicesOf(job, job.targets[t], keeps))
            job.missing[static_cast<std::size_t>(firstInput[job.targets[t].file]) + slice] = true;
        job.keepsSlices[t] = keeps;
    }
    for (std::size_t i = 0; i < job.missing.size(); ++i)
        if (job.missing[i])
            job.missingInputs.push_back(static_cast<int32_t>(i));
    return job.missingInputs.empty() ? Par2RebuildStatus::Ok : planPar2Rebuild(job.set, job.missingInputs, job.plan);
}

Par2FilesResult writeAt(SystemFile file, const std::string& path, uint64_t offset, std::string_view bytes)
{
    if (!seekTo(file, static_cast<int64_t>(offset)) || !writeAll(file, bytes))
        return failure(Par2FilesStatus::WriteFailed, path);
    return {};
}

// Creates the outputs; a target whose file keeps intact slices starts as a copy of it, and
// its lost slices are written over later.
Par2FilesResult openOutputs(SetRebuild& job, std::string& buffer)
{
    job.checkedAsWritten.assign(job.targets.size(), false);
    job.checks.resize(job.targets.size());
    for (std::size_t t = 0; t < job.targets.size(); ++t) {
        const Par2RebuildTarget& target = job.targets[t];
        job.outputs.emplace_back();
        job.created.push_back(false);
        if (target.outputPath.empty())
            continue;
        job.outputs.back() = openForWriting(target.outputPath, WriteMode::CreateNew);
        if (!job.outputs.back().isOpen())
            return failure(Par2FilesStatus::WriteFailed, target.outputPath, job.outputs.back().problem);
        job.created.back() = true;
        const uint64_t length = job.set.files[target.file].length;
        job.checkedAsWritten[t] = !job.keepsSlices[t] && par2SliceCount(length, job.set.sliceSize) == 1;
        startPar2FileCheck(job.checks[t], job.set.files[target.file], job.set.sliceSize);
        for (uint64_t at = 0; job.keepsSlices[t] && at < length; at += buffer.size()) {
            const auto piece = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), length - at));
            if (!readAt(job.inputPaths[target.file], at, buffer.data(), piece))
                return failure(Par2FilesStatus::ReadFailed, job.inputPaths[target.file]);
            const Par2FilesResult written =
                writeAt(job.outputs.back(), target.outputPath, at, std::string_view(buffer.data(), piece));
            if (written.status != Par2FilesStatus::Ok)
                return written;
        }
    }
    return {};
}

// The stripe width: the plan's recovery and output stripes and one window of every thread
// that solves stay near 32 MiB together however many slices are missing (4 KiB at the least).
std::size_t rebuildStripeWidth(const SetRebuild& job, std::size_t threads)
{
    const std::size_t buffers = (2 * job.missingInputs.size() + 1) * threads;
    const std::size_t width = std::min<std::size_t>(par2StripeWidth, (std::size_t{32} << 20) / buffers);
    return std::max<std::size_t>(4096, width / 4 * 4);
}

// Reads the plan's recovery slices at `offset` and takes every present input's share out.
Par2FilesResult subtractPresentInputs(const SetRebuild& job, uint64_t offset, std::vector<std::string>& recovery,
                                      std::string& window)
{
    std::vector<uint8_t*> stripes;
    for (std::size_t r = 0; r < recovery.size(); ++r) {
        const Par2RecoverySliceAt& slice = *par2RecoverySliceOf(job.set, job.plan.exponents[r]);
        if (!readAt(job.par2Paths[slice.source], slice.dataOffset + offset, recovery[r].data(), recovery[r].size()))
            return failure(Par2FilesStatus::ReadFailed, job.par2Paths[slice.source]);
        stripes.push_back(reinterpret_cast<uint8_t*>(recovery[r].data()));
    }
    for (std::size_t i = 0; i < job.inputs.size(); ++i) {
        const Par2LostSlice input = job.inputs[i];
        const uint64_t at = input.slice * job.set.sliceSize + offset;
        const uint64_t length = job.set.files[input.file].length;
        if (job.missing[i] || at >= length)
            continue;
        const auto count = static_cast<std::size_t>(std::min<uint64_t>(window.size(), length - at));
        if (!readAt(job.inputPaths[input.file], at, window.data(), count))
            return failure(Par2FilesStatus::ReadFailed, job.inputPaths[input.file]);
        par2SubtractPresentInput(job.plan, static_cast<int32_t>(i), reinterpret_cast<const uint8_t*>(window.data()),
                                 count, stripes, window.size());
    }
    return {};
}

// Writes the missing slices' bytes of a solved stripe at `offset` to their outputs, through
// `outputs` (by target).
Par2FilesResult writeSolvedStripe(SetRebuild& job, uint64_t offset, const std::vector<std::string>& solved,
                                  const std::vector<SystemFile>& outputs)
{
    for (std::size_t j = 0; j < job.missingInputs.size(); ++j) {
        const Par2LostSlice input = job.inputs[static_cast<std::size_t>(job.missingInputs[j])];
        const int target = job.targetOfFile[input.file];
        const uint64_t at = input.slice * job.set.sliceSize + offset;
        const uint64_t length = job.set.files[input.file].length;
        const std::string& path = job.targets[static_cast<std::size_t>(target)].outputPath;
        if (path.empty() || at >= length)
            continue;
        const auto count = static_cast<std::size_t>(std::min<uint64_t>(solved[j].size(), length - at));
        if (job.checkedAsWritten[static_cast<std::size_t>(target)])
            addToPar2FileCheck(job.checks[static_cast<std::size_t>(target)], solved[j].data(), count);
        const Par2FilesResult written =
            writeAt(outputs[static_cast<std::size_t>(target)], path, job.places[static_cast<std::size_t>(target)] + at,
                    std::string_view(solved[j].data(), count));
        if (written.status != Par2FilesStatus::Ok)
            return written;
    }
    return {};
}

// Solves for the missing slices stripe by stripe: recovery minus the present inputs' shares,
// multiplied through the plan's inverse. Of `step` threads that solve, this one takes every
// `step`th stripe from stripe `first` on and writes through `outputs` (by target).
Par2FilesResult solveStripes(SetRebuild& job, std::size_t first, std::size_t step,
                             const std::vector<SystemFile>& outputs)
{
    const std::size_t width = rebuildStripeWidth(job, step);
    std::string window;
    std::vector<std::string> recovery(job.plan.exponents.size());
    std::vector<std::string> solved(job.missingInputs.size());
    for (uint64_t offset = first * width; offset < job.set.sliceSize; offset += step * width) {
        const auto stripeWidth = static_cast<std::size_t>(std::min<uint64_t>(width, job.set.sliceSize - offset));
        window.assign(stripeWidth, '\0');
        std::vector<const uint8_t*> recoveryStripes;
        for (std::string& stripe : recovery) {
            stripe.assign(stripeWidth, '\0');
            recoveryStripes.push_back(reinterpret_cast<const uint8_t*>(stripe.data()));
        }
        Par2FilesResult result = subtractPresentInputs(job, offset, recovery, window);
        if (result.status != Par2FilesStatus::Ok)
            return result;
        std::vector<uint8_t*> solvedStripes;
        for (std::string& stripe : solved) {
            stripe.assign(stripeWidth, '\0');
            solvedStripes.push_back(reinterpret_cast<uint8_t*>(stripe.data()));
        }
        par2SolveMissing(job.plan, recoveryStripes, solvedStripes, stripeWidth);
        result = writeSolvedStripe(job, offset, solved, outputs);
        if (result.status != Par2FilesStatus::Ok)
            return result;
    }
    return {};
}

// Closes the outputs and checks each against its file's recovery checksums; one judged
// elsewhere, by its length alone.
Par2FilesResult closeAndCheckOutputs(SetRebuild& job, Par2FilesResult result)
{
    for (std::size_t t = 0; t < job.outputs.size(); ++t) {
        const std::string& path = job.targets[t].outputPath;
        if (path.empty() || !job.outputs[t].isOpen())
            continue;
        if (!closeFile(job.outputs[t]) && result.status == Par2FilesStatus::Ok)
            result = failure(Par2FilesStatus::WriteFailed, path);
        const Par2FileEntry& entry = job.set.files[job.targets[t].file];
        const bool matches = entry.judgedElsewhere     ? sizeOfFileAt(path) == static_cast<int64_t>(entry.length)
                             : job.checkedAsWritten[t] ? finishPar2FileCheck(job.checks[t])
                                                       : par2FileMatches(entry, job.set.sliceSize, path);
        if (result.status == Par2FilesStatus::Ok && !matches)
            result = failure(Par2FilesStatus::RebuiltMismatch, path);
    }
    return result;
}

void removeOutputs(const SetRebuild& job)
{
    for (std::size_t t = 0; t < job.outputs.size(); ++t)
        if (job.created[t])
            removeFileIfIdentical(job.targets[t].outputPath, job.outputs[t].identity);
}

}  // namespace

Par2RebuildStatus checkFilesRebuildWithPar2(const Par2Set& set, const std::vector<Par2RebuildTarget>& targets,
                                            const std::vector<std::string>& inputPaths)
{
    const std::vector<std::string> noRecoveryFiles;
    SetRebuild job{set, noRecoveryFiles, inputPaths, targets, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false};
    return planSetRebuild(job);
}

Par2FilesResult rebuildFilesWithPar2(const Par2Set& set, const std::vector<Par2RebuildTarget>& targets,
                                     const std::vector<std::string>& par2Paths,
                                     const std::vector<std::string>& inputPaths)
{
    SetRebuild job{set, par2Paths, inputPaths, targets, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false};
    job.places.assign(targets.size(), 0);
    Par2FilesResult result;
    result.rebuildStatus = planSetRebuild(job);
    if (result.rebuildStatus != Par2RebuildStatus::Ok) {
        result.status = Par2FilesStatus::CannotRebuild;
        return result;
    }
    std::string buffer(par2StripeWidth, '\0');
    result = openOutputs(job, buffer);
    buffer = std::string();
    if (result.status == Par2FilesStatus::Ok && !job.missingInputs.empty())
        result = solveStripes(job, 0, 1, job.outputs);
    result = closeAndCheckOutputs(job, result);
    if (result.status != Par2FilesStatus::Ok)
        removeOutputs(job);
    return result;
}

namespace {

// Solves the stripes on as many threads as there are handles on the output, the stripes
// taken in turn, each thread writing through its own handle.
Par2FilesResult solveOnThreads(SetRebuild& job, const std::vector<SystemFile>& handles)
{
    std::vector<Par2FilesResult> results(handles.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < handles.size(); ++t) {
        const auto solve = [&job, &handles, &results, t] {
            results[t] = solveStripes(job, t, handles.size(), std::vector<SystemFile>(job.targets.size(), handles[t]));
        };
        if (t + 1 < handles.size())
            threads.emplace_back(solve);
        else
            solve();
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const Par2FilesResult& result : results)
        if (result.status != Par2FilesStatus::Ok)
            return result;
    return {};
}

}  // namespace

Par2FilesResult rebuildFilesIntoPlaces(const Par2Set& set, const std::vector<Par2PlacedTarget>& targets,
                                       const std::vector<SystemFile>& outputs, const std::string& outputPath,
                                       const std::vector<std::string>& par2Paths,
                                       const std::vector<std::string>& inputPaths)
{
    std::vector<Par2RebuildTarget> named;
    for (const Par2PlacedTarget& target : targets)
        named.push_back({target.file, outputPath});
    SetRebuild job{set, par2Paths, inputPaths, named, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, true};
    Par2FilesResult result;
    result.rebuildStatus = planSetRebuild(job);
    if (result.rebuildStatus != Par2RebuildStatus::Ok) {
        result.status = Par2FilesStatus::CannotRebuild;
        return result;
    }
    for (const Par2PlacedTarget& target : targets)
        job.places.push_back(target.offset);
    job.checkedAsWritten.assign(targets.size(), false);
    return job.missingInputs.empty() || outputs.empty() ? result : solveOnThreads(job, outputs);
}

Par2FilesResult rebuildWithPar2(const Par2Set& set, std::size_t lost, const std::vector<std::string>& par2Paths,
                                const std::vector<std::string>& inputPaths, const std::string& outputPath)
{
    return rebuildFilesWithPar2(set, {{lost, outputPath}}, par2Paths, inputPaths);
}
