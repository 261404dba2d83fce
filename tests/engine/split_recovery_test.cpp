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
    int32_t splitWithRecovery(const std::string& input, uint32_t partSize)
    {
        const uint32_t ticket = jobStartTicket();
        std::thread job(splitWorker, makeSplitRequest(partSize, input.c_str(), -1, "", 1));
        awaitJobStarted(ticket);
        job.join();
        return jobState.statusCode.load();
    }
};

TEST_F(SplitRecovery, WritesAPar2SetOfEveryPartAndTheInfoFile)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, std::string(1000, 'x') + "0123456789");
    ASSERT_EQ(splitWithRecovery(input, 300), StatusOk);
    Par2Set set;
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
    ASSERT_EQ(splitWithRecovery(input, 1), StatusOk);
    Par2Set set;
    ASSERT_EQ(readPar2Set({dir.path("report_parts.par2")}, set).status, Par2FilesStatus::Ok);
    const uint64_t infoSize = std::filesystem::file_size(dir.path("report_part0.qvo"));
    EXPECT_EQ(set.sliceSize, (infoSize + 3) / 4 * 4);
    EXPECT_EQ(set.files.size(), 11u);
}

TEST_F(SplitRecovery, CountsTheRecoveryFilesInTheFreeSpace)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, std::string(4000, 'x'));
    fakeVolume.freeBytes = 4000 + 1000;  // room for the parts, not for a 1000-byte slice more
    EXPECT_EQ(splitWithRecovery(input, 1000), StatusNoSpace);
    EXPECT_FALSE(std::filesystem::exists(dir.path("report_part1.qv")));
    fakeVolume.freeBytes = 4000 + recoveryFilesSize(dir.path("report"), {4, ".txt", 4000}, 1000);
    EXPECT_EQ(splitWithRecovery(input, 1000), StatusOk);
    EXPECT_TRUE(std::filesystem::exists(dir.path("report_parts.vol0+1.par2")));
}

}  // namespace
