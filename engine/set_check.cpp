#include "engine/set_check.h"

#include "common/file_io.h"
#include "engine/byte_copy.h"
#include "engine/checksum_list.h"
#include "engine/part_threads.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <tuple>

namespace {

// The size that more than half of the full parts (1 to partCount - 1) share, found with
// one pass of a majority vote, so that no list of sizes is kept; -1 when none opens.
int64_t commonFullPartSize(const std::string& baseName, int32_t partCount)
{
    int64_t candidate = -1;
    int64_t votes = 0;
    for (int32_t partNumber = 1; partNumber < partCount; ++partNumber) {
        const int64_t size = sizeOfFileAt(partName(baseName, partNumber));
        if (size < 0)
            continue;
        if (votes == 0)
            candidate = size;
        votes += size == candidate ? 1 : -1;
    }
    return candidate;
}

// The size the last part must have: what the full parts leave of the file.
bool lastPartFits(int64_t size, int64_t fullPartSize, const InfoRecord& record)
{
    if (record.partCount == 1)
        return size == record.fileSize;
    if (fullPartSize < 0)
        return size > 0 && size <= record.fileSize;
    return size == record.fileSize - fullPartSize * (record.partCount - 1);
}

}  // namespace

bool partSizeFitsLayout(int64_t size, int64_t fullPartSize, bool isLast)
{
    if (isLast)
        return size > 0 && (fullPartSize < 0 || size <= fullPartSize);
    return size == fullPartSize;
}

void reserveIdentities(PartIdentities& identities, int32_t partCount)
{
    identities.onDevice.reserve(static_cast<std::size_t>(partCount));
}

void notePartIdentity(PartIdentities& identities, const FileIdentity& identity, int32_t partNumber)
{
    if (!identities.deviceKnown) {
        identities.deviceKnown = true;
        identities.device = identity.device;
    }
    if (identity.device == identities.device)
        identities.onDevice.emplace_back(identity.index, partNumber);
    else
        identities.elsewhere.emplace_back(identity, partNumber);
}

namespace {

// Sorts `parts` by file, and within one file by part number, and adds every part after the
// first of its file to `repeated`.
template <typename File>
void addRepeated(std::vector<std::pair<File, int32_t>>& parts, PartList& repeated,
                 bool (*before)(const File&, const File&))
{
    std::sort(parts.begin(), parts.end(), [before](const auto& a, const auto& b) {
        return before(a.first, b.first) || (!before(b.first, a.first) && a.second < b.second);
    });
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!before(parts[i - 1].first, parts[i].first))
            repeated.add(parts[i].second);
    }
    parts.clear();
    parts.shrink_to_fit();
}

bool indexBefore(const uint64_t& a, const uint64_t& b)
{
    return a < b;
}

bool identityBefore(const FileIdentity& a, const FileIdentity& b)
{
    return std::tie(a.device, a.index) < std::tie(b.device, b.index);
}

}  // namespace

void findRepeatedParts(PartIdentities& identities, PartList& repeated)
{
    addRepeated(identities.onDevice, repeated, indexBefore);
    addRepeated(identities.elsewhere, repeated, identityBefore);
}

SetReport checkPartSet(const std::string& setFilePath)
{
    SetReport report;
    std::string& baseName = report.baseName;
    Sha256Digest infoDigest;
    report.recordCode = baseNameOfSetFile(setFilePath, baseName);
    if (report.recordCode == StatusOk)
        report.recordCode = readInfoFile(baseName, report.record, &report.infoProblem, &infoDigest);
    if (report.recordCode != StatusOk)
        return report;

    const int32_t partCount = report.record.partCount;
    const int64_t fullPartSize = commonFullPartSize(baseName, partCount);
    ChecksumList list = readChecksumList(baseName, partCount);
    report.listFound = list.found;
    PartIdentities identities;
    reserveIdentities(identities, partCount);
    std::mutex lock;  // guards `list`, `identities` and the report against the two threads
    std::unique_ptr<char[]> buffers[2] = {std::unique_ptr<char[]>(new char[copyChunkSize]),
                                          std::unique_ptr<char[]>(new char[copyChunkSize])};
    forEachPartOnTwoThreads(partCount, [&](int thread, int32_t partNumber) {
        SystemFile part = openForReading(partName(baseName, partNumber));
        std::unique_lock<std::mutex> guard(lock);
        if (!part.isOpen()) {
            report.missingParts.add(partNumber, part.problem);
            return true;
        }
        notePartIdentity(identities, part.identity, partNumber);
        report.totalSize += part.length;
        const bool fits = partNumber == partCount ? lastPartFits(part.length, fullPartSize, report.record)
                                                  : partSizeFitsLayout(part.length, fullPartSize, false);
        if (!fits)
            report.wrongSizeParts.add(partNumber);
        if (list.found && part.length <= INT32_MAX) {
            guard.unlock();
            Sha256Digest digest;
            const CopyResult result =
                copyAndHash(part, nullptr, static_cast<int32_t>(part.length), buffers[thread].get(), digest);
            guard.lock();
            if (result.outcome != CopyComplete)
                report.missingParts.add(partNumber, result.problem);
            else if (!listVouchesFor(list, partNumber, digest))
                report.changedParts.add(partNumber);
        }
        closeFile(part);
        return true;
    });
    findRepeatedParts(identities, report.repeatedParts);
    report.infoChanged = list.found && !listVouchesFor(list, 0, infoDigest);
    report.listInCodePage = list.codePageLines > 0;
    closeChecksumList(list);
    return report;
}
