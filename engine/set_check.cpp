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

SetReport checkPartSet(const std::string& setFilePath)
{
    SetReport report;
    std::string& baseName = report.baseName;
    report.recordCode = baseNameOfSetFile(setFilePath, baseName);
    if (report.recordCode == StatusOk)
        report.recordCode = readInfoFile(baseName, report.record, &report.infoProblem);
    if (report.recordCode != StatusOk)
        return report;

    const int32_t partCount = report.record.partCount;
    const int64_t fullPartSize = commonFullPartSize(baseName, partCount);
    for (int32_t partNumber = 1; partNumber <= partCount; ++partNumber) {
        SystemFile part = openForReading(partName(baseName, partNumber));
        if (!part.isOpen()) {
            report.missingParts.add(partNumber, part.problem);
            continue;
        }
        closeFile(part);
        const int64_t size = part.length;
        report.totalSize += size;
        const bool fits = partNumber == partCount ? lastPartFits(size, fullPartSize, report.record)
                                                  : size == fullPartSize;
        if (!fits)
            report.wrongSizeParts.add(partNumber);
    }
    return report;
}
