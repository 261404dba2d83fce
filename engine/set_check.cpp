#include "engine/set_check.h"

#include "common/file_io.h"
#include "engine/byte_copy.h"
#include "engine/checksum_list.h"
#include "engine/hash_pipeline.h"

#include <algorithm>
#include <climits>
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

}  // namespace

bool partSizeFitsLayout(int64_t size, int64_t fullPartSize, bool isLast)
{
    if (isLast)
        return size > 0 && (fullPartSize < 0 || size <= fullPartSize);
    return size == fullPartSize;
}

void findRepeatedParts(PartIdentities& identities, PartList& repeated)
{
    std::sort(identities.begin(), identities.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.device, a.first.index, a.second) < std::tie(b.first.device, b.first.index, b.second);
    });
    for (std::size_t i = 1; i < identities.size(); ++i) {
        if (identities[i].first == identities[i - 1].first)
            repeated.add(identities[i].second);
    }
    identities.clear();
    identities.shrink_to_fit();
}

SetReport checkPartSet(const std::string& setFilePath)
{
    SetReport report;
    std::string baseName;
    Sha256Digest infoDigest;
    report.recordCode = baseNameOfSetFile(setFilePath, baseName);
    if (report.recordCode == StatusOk)
        report.recordCode = readInfoFile(baseName, report.record, nullptr, &infoDigest);
    if (report.recordCode != StatusOk)
        return report;

    const int32_t partCount = report.record.partCount;
    const int64_t fullPartSize = commonFullPartSize(baseName, partCount);
    ChecksumList list = readChecksumList(baseName, partCount);
    report.listFound = list.found;
    std::mutex listLock;  // guards `list` and report.changedParts against the hashing threads
    HashPipeline* pipeline =
        list.found ? startHashPipeline(copyChunkSize,
                                       [&](int32_t partNumber, const Sha256Digest& digest) {
                                           const std::lock_guard<std::mutex> guard(listLock);
                                           if (!listVouchesFor(list, partNumber, digest))
                                               report.changedParts.add(partNumber);
                                       })
                   : nullptr;
    PartIdentities identities;
    for (int32_t partNumber = 1; partNumber <= partCount; ++partNumber) {
        SystemFile part = openForReading(partName(baseName, partNumber));
        if (!part.isOpen()) {
            report.missingParts.add(partNumber);
            continue;
        }
        identities.emplace_back(part.identity, partNumber);
        report.totalSize += part.length;
        if (!partSizeFitsLayout(part.length, fullPartSize, partNumber == partCount))
            report.wrongSizeParts.add(partNumber);
        if (pipeline != nullptr && part.length <= INT32_MAX &&
            copyAndHash(part, nullptr, static_cast<int32_t>(part.length), *pipeline, partNumber).outcome !=
                CopyComplete)
            report.missingParts.add(partNumber);
        closeFile(part);
    }
    if (pipeline != nullptr)
        finishHashPipeline(pipeline);
    findRepeatedParts(identities, report.repeatedParts);
    report.infoChanged = list.found && !listVouchesFor(list, 0, infoDigest);
    closeChecksumList(list);
    return report;
}
