/*
 * Names, sizes and writes the PAR2 recovery files of a split set, and removes those an earlier
 * split left. The split calls recoveryFilesSize before writing anything, to check there is room.
 * writeSetRecovery protects every part and then the info file, whose bytes come from memory
 * because that file is written only afterwards. recoveryFileNames lists every index and volume
 * name any slice count could produce, so removeEarlierRecovery can clear them all.
 */
#include "engine/split_recovery.h"

#include "common/file_io.h"
#include "engine/par2/par2_files.h"
#include "engine/worker_steps.h"

#include <algorithm>
#include <vector>

std::string recoveryIndexName(const std::string& baseName)
{
    return baseName + "_parts.par2";
}

std::string recoveryVolumeName(const std::string& baseName, int32_t exponent, int32_t sliceCount)
{
    // Pads the exponent to as many digits as sliceCount has: exponent 3 of 100 gives "003" and so
    // NAME_parts.vol003+1.par2, while exponent 3 of 5 stays "3".
    const std::size_t digits = std::to_string(sliceCount).size();
    std::string number = std::to_string(exponent);
    number.insert(0, digits > number.size() ? digits - number.size() : 0, '0');
    return baseName + "_parts.vol" + number + "+1.par2";
}

uint64_t recoverySliceSize(uint32_t partSize, uint64_t infoFileSize)
{
    const uint64_t largest = partSize > infoFileSize ? partSize : infoFileSize;
    // Rounds up to a multiple of 4: a largest file of 1001 bytes gives 1004, and 1004 stays 1004.
    return (largest + 3) / 4 * 4;
}

uint64_t recoveryFilesSize(const std::string& baseName, const InfoRecord& record, uint32_t partSize, int32_t sliceCount)
{
    // Per file: a FileDesc (64 + 56 bytes and the name, padded) and an IFSC (64 + 36).
    constexpr uint64_t perFile = 64 + 56 + 4 + 64 + 36 + 16;
    const uint64_t files = static_cast<uint64_t>(record.partCount) + 1;
    // Every file's name is counted at the length of the last part's name plus 4 bytes.
    const uint64_t names = files * (fileNameOf(partName(baseName, record.partCount)).size() + 4);
    const uint64_t criticalPackets = 64 + 12 + files * perFile + names + 64 + 64;
    const std::size_t infoSize = plainInfoRecord(record).size();
    const auto slices = static_cast<uint64_t>(sliceCount);
    // There is one recovery packet per slice, and the critical packets appear once in the index
    // and once in each volume, hence slices + 1 copies.
    return slices * (par2RecoverySliceStartSize + recoverySliceSize(partSize, infoSize)) +
           (slices + 1) * criticalPackets;
}

namespace {

// The index and the volume names of every count of slices a split writes: 1 digit for up to
// 9 slices, 2 up to 99, 3 for 100.
std::vector<std::string> recoveryFileNames(const std::string& baseName)
{
    std::vector<std::string> names{recoveryIndexName(baseName)};
    for (int32_t count : {1, 10, mostRecoverySlices}) {
        // lastCount is the largest count with as many digits as count has: 9, 99 and 999. Capped
        // at mostRecoverySlices, the exponents listed run 0–8, 0–98 and 0–99.
        const int32_t lastCount = count == 1 ? 9 : count * 10 - 1;
        for (int32_t exponent = 0; exponent < std::min(lastCount, mostRecoverySlices); ++exponent)
            names.push_back(recoveryVolumeName(baseName, exponent, count));
    }
    return names;
}

}  // namespace

bool removeEarlierRecovery(const std::string& baseName)
{
    for (const std::string& name : recoveryFileNames(baseName)) {
        FileProblem notRemoved;
        // Returns at the first file that stays, so names later in the list are not tried.
        if (!removeRegularFileOrLink(name, notRemoved)) {
            noteFailedFile(name, FailureNotRemoved, notRemoved.error);
            return false;
        }
    }
    return true;
}

bool writeSetRecovery(const std::string& baseName, const InfoRecord& record, const std::string& infoBytes,
                      uint32_t partSize, int32_t sliceCount)
{
    Par2Protection protection;
    for (int32_t part = 1; part <= record.partCount; ++part) {
        const std::string path = partName(baseName, part);
        protection.files.push_back({path, fileNameOf(path)});
    }
    // The info file is added last, with its bytes passed from memory, because it is not yet on
    // disk.
    protection.files.push_back({infoName(baseName), fileNameOf(infoName(baseName)), true, infoBytes});
    protection.sliceSize = recoverySliceSize(partSize, infoBytes.size());
    protection.indexPath = recoveryIndexName(baseName);
    for (int32_t exponent = 0; exponent < sliceCount; ++exponent)
        protection.volumePaths.push_back(recoveryVolumeName(baseName, exponent, sliceCount));
    const Par2FilesResult result = protectWithPar2(protection);
    // A split asked to stop while they were written keeps no recovery files.
    if (result.status == Par2FilesStatus::Ok && !stopRequested())
        return true;
    // A stop after a successful write notes no failed file; only a write that failed notes one.
    if (result.status != Par2FilesStatus::Ok)
        noteFailedFile(result.failedPath, result.problem);
    // Removes each volume of this slice count and then the index. Removal failures are ignored,
    // and the result stays false.
    for (int32_t exponent = 0; exponent < sliceCount; ++exponent) {
        FileProblem notRemoved;  // removing what this split wrote; a failure here changes nothing
        removeRegularFileOrLink(recoveryVolumeName(baseName, exponent, sliceCount), notRemoved);
    }
    FileProblem notRemoved;
    removeRegularFileOrLink(recoveryIndexName(baseName), notRemoved);
    return false;
}
