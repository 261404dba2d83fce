#include "engine/split_recovery.h"

#include "common/file_io.h"
#include "engine/par2/par2_files.h"
#include "engine/worker_steps.h"

std::string recoveryIndexName(const std::string& baseName)
{
    return baseName + "_parts.par2";
}

std::string recoveryVolumeName(const std::string& baseName)
{
    return baseName + "_parts.vol0+1.par2";
}

uint64_t recoverySliceSize(uint32_t partSize, uint64_t infoFileSize)
{
    const uint64_t largest = partSize > infoFileSize ? partSize : infoFileSize;
    return (largest + 3) / 4 * 4;
}

uint64_t recoveryFilesSize(const std::string& baseName, const InfoRecord& record, uint32_t partSize)
{
    // Per file: a FileDesc (64 + 56 bytes and the name, padded) and an IFSC (64 + 36).
    constexpr uint64_t perFile = 64 + 56 + 4 + 64 + 36 + 16;
    const uint64_t files = static_cast<uint64_t>(record.partCount) + 1;
    const uint64_t names = files * (fileNameOf(partName(baseName, record.partCount)).size() + 4);
    const uint64_t criticalPackets = 64 + 12 + files * perFile + names + 64 + 64;
    const std::size_t infoSize = plainInfoRecord(record).size();
    return par2RecoverySliceStartSize + recoverySliceSize(partSize, infoSize) + 2 * criticalPackets;
}

bool removeEarlierRecovery(const std::string& baseName)
{
    for (const std::string& name : {recoveryIndexName(baseName), recoveryVolumeName(baseName)}) {
        FileProblem notRemoved;
        if (!removeRegularFileOrLink(name, notRemoved)) {
            noteFailedFile(name, FailureNotRemoved, notRemoved.error);
            return false;
        }
    }
    return true;
}

bool writeSetRecovery(const std::string& baseName, const InfoRecord& record, const std::string& infoBytes,
                      uint32_t partSize)
{
    Par2Protection protection;
    for (int32_t part = 1; part <= record.partCount; ++part) {
        const std::string path = partName(baseName, part);
        protection.files.push_back({path, fileNameOf(path)});
    }
    protection.files.push_back({infoName(baseName), fileNameOf(infoName(baseName)), true, infoBytes});
    protection.sliceSize = recoverySliceSize(partSize, infoBytes.size());
    protection.indexPath = recoveryIndexName(baseName);
    protection.volumePath = recoveryVolumeName(baseName);
    const Par2FilesResult result = protectWithPar2(protection);
    // A split asked to stop while they were written keeps no recovery files.
    if (result.status == Par2FilesStatus::Ok && !stopRequested())
        return true;
    if (result.status != Par2FilesStatus::Ok)
        noteFailedFile(result.failedPath, result.problem);
    FileProblem notRemoved;  // removing what this split wrote; a failure here changes nothing
    removeRegularFileOrLink(recoveryIndexName(baseName), notRemoved);
    removeRegularFileOrLink(recoveryVolumeName(baseName), notRemoved);
    return false;
}
