// The split with recovery files: what it writes reads back as a PAR2 set of every part and
// the info file, and the free-space check counts the recovery files.

#include "common/job_state.h"
#include "common/records.h"
#include "common/status_codes.h"
#include "engine/par2/par2_files.h"
#include "engine/split_recovery.h"
#include "engine/workers.h"
#include "fake_free_space.h"
#include "worker_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

class SplitRecovery : public WorkerTest {
protected:
    // Takes a ticket before the worker thread starts and waits for that job to start before
    // joining. It then returns the status the worker left in jobState.
    int32_t splitWithRecovery(const std::string& input, uint32_t partSize, int32_t slices = 1)
    {
        const uint32_t ticket = jobStartTicket();
        std::thread job(splitWorker, makeSplitRequest(partSize, input.c_str(), -1, "", slices));
        awaitJobStarted(ticket);
        job.join();
        return jobState.statusCode.load();
    }
};

TEST_F(SplitRecovery, WritesAPar2SetOfEveryPartAndTheInfoFile)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, std::string(1000, 'x') + "0123456789");
    // 1010 bytes in 300-byte parts make four parts (300, 300, 300, 110), which with the info file
    // are the set's five files.
    ASSERT_EQ(splitWithRecovery(input, 300), StatusOk);
    Par2Set set;
    // Reads the index file and the one recovery volume together.
    ASSERT_EQ(readPar2Set({dir.path("report_parts.par2"), dir.path("report_parts.vol0+1.par2")}, set).status,
              Par2FilesStatus::Ok);
    EXPECT_EQ(set.sliceSize, 300u);
    ASSERT_EQ(set.files.size(), 5u);
    ASSERT_EQ(set.recoverySlices.size(), 1u);
    for (const Par2FileEntry& file : set.files)
        EXPECT_TRUE(par2FileMatches(file, set.sliceSize, dir.path(file.name))) << file.name;
}

TEST_F(SplitRecovery, SlicesHoldTheInfoFileWhenPartsAreSmaller)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, "0123456789");
    // Ten 1-byte parts. The slice size follows the larger info file, rounded up to a multiple of
    // 4: for example, a 29-byte file would give (29 + 3) / 4 * 4 = 32.
    ASSERT_EQ(splitWithRecovery(input, 1), StatusOk);
    Par2Set set;
    ASSERT_EQ(readPar2Set({dir.path("report_parts.par2")}, set).status, Par2FilesStatus::Ok);
    const uint64_t infoSize = std::filesystem::file_size(dir.path("report_part0.qvo"));
    EXPECT_EQ(set.sliceSize, (infoSize + 3) / 4 * 4);
    // Ten parts plus the info file.
    EXPECT_EQ(set.files.size(), 11u);
}

TEST_F(SplitRecovery, CountsTheRecoveryFilesInTheFreeSpace)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, std::string(4000, 'x'));
    fakeVolume.freeBytes = 4000 + 1000;  // room for the parts, not for a 1000-byte slice more
    // The space check runs before writing, so the refused split leaves no part behind.
    EXPECT_EQ(splitWithRecovery(input, 1000), StatusNoSpace);
    EXPECT_FALSE(std::filesystem::exists(dir.path("report_part1.qv")));
    // Room for the parts plus exactly what recoveryFilesSize computes for this record and slice
    // size is enough.
    fakeVolume.freeBytes = 4000 + recoveryFilesSize(dir.path("report"), {4, ".txt", 4000}, 1000);
    EXPECT_EQ(splitWithRecovery(input, 1000), StatusOk);
    EXPECT_TRUE(std::filesystem::exists(dir.path("report_parts.vol0+1.par2")));
}

// Three slices need three slices' room: the room for one is refused.
TEST_F(SplitRecovery, CountsEveryRecoverySliceInTheFreeSpace)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, std::string(4000, 'x'));
    const InfoRecord record{4, ".txt", 4000};
    // The room counted for one recovery slice, while the split asks for three.
    fakeVolume.freeBytes = 4000 + recoveryFilesSize(dir.path("report"), record, 1000, 1);
    EXPECT_EQ(splitWithRecovery(input, 1000, 3), StatusNoSpace);
    fakeVolume.freeBytes = 4000 + recoveryFilesSize(dir.path("report"), record, 1000, 3);
    EXPECT_EQ(splitWithRecovery(input, 1000, 3), StatusOk);
    Par2Set set;
    std::vector<std::string> volumes;
    // One volume name per slice exponent, 0 to 2 of 3.
    for (int32_t e = 0; e < 3; ++e)
        volumes.push_back(recoveryVolumeName(dir.path("report"), e, 3));
    ASSERT_EQ(readPar2Set(volumes, set).status, Par2FilesStatus::Ok);
    ASSERT_EQ(set.recoverySlices.size(), 3u);
    for (uint32_t e = 0; e < 3; ++e)
        EXPECT_EQ(set.recoverySlices[e].exponent, e);
}

struct VolumeNameRow {
    int32_t exponent;
    int32_t slices;
    const char* name;
};

// par2 create -n R -c R pads the exponent to R's digits, the count of one slice not at all.
TEST(RecoveryVolumeName, PadsAsPar2Does)
{
    // The exponent is padded to the digits of the slice count (9 of 10 gives "09", 0 of 100 gives
    // "000"). The "+1" count is never padded.
    const VolumeNameRow rows[] = {{0, 1, "r_parts.vol0+1.par2"},     {1, 2, "r_parts.vol1+1.par2"},
                                  {8, 9, "r_parts.vol8+1.par2"},     {0, 10, "r_parts.vol00+1.par2"},
                                  {9, 10, "r_parts.vol09+1.par2"},   {11, 12, "r_parts.vol11+1.par2"},
                                  {0, 100, "r_parts.vol000+1.par2"}, {99, 100, "r_parts.vol099+1.par2"}};
    for (const VolumeNameRow& row : rows)
        EXPECT_EQ(recoveryVolumeName("r", row.exponent, row.slices), row.name);
}

}  // namespace
