#include "engine/set_check.h"

#include "common/file_io.h"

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

bool sizeFitsLayout(int64_t size, int64_t fullPartSize, bool isLast)
{
    if (isLast)
        return size > 0 && (fullPartSize < 0 || size <= fullPartSize);
    return size == fullPartSize;
}

}  // namespace

SetReport checkPartSet(const std::string& setFilePath)
{
    SetReport report;
    std::string baseName;
    report.recordCode = baseNameOfSetFile(setFilePath, baseName);
    if (report.recordCode == StatusOk)
        report.recordCode = readInfoFile(baseName, report.record);
    if (report.recordCode != StatusOk)
        return report;

    const int32_t partCount = report.record.partCount;
    const int64_t fullPartSize = commonFullPartSize(baseName, partCount);
    for (int32_t partNumber = 1; partNumber <= partCount; ++partNumber) {
        const int64_t size = sizeOfFileAt(partName(baseName, partNumber));
        if (size < 0) {
            report.missingParts.add(partNumber);
            continue;
        }
        report.totalSize += size;
        if (!sizeFitsLayout(size, fullPartSize, partNumber == partCount))
            report.wrongSizeParts.add(partNumber);
    }
    return report;
}
