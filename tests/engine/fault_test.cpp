// The workers and the copy under faults the file system cannot make on demand, through
// the file-call double linked in place of the system's calls.

#include "common/job_state.h"
#include "engine/byte_copy.h"
#include "engine/part_set.h"
#include "engine/part_threads.h"
#include "engine/set_check.h"
#include "faulty_file_calls.h"
#include "worker_fixture.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

constexpr int32_t chunk = copyChunkSize;

class FaultTest : public WorkerTest {
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        resetFaults();
    }
    void TearDown() override { resetFaults(); }

    // Writes `size` pattern bytes to "data.bin" and returns them.
    std::string makeInput(std::size_t size)
    {
        content = patternBytes(size, 7);
        writeFile(input, content);
        return content;
    }
    // Splits the input into parts of `partSize` with no fault, for a merge to start from.
    void makeSet(uint32_t partSize)
    {
        ASSERT_EQ(split(input, partSize), StatusOk);
        resetFaults();
    }
    std::string joinedParts(int32_t count)
    {
        std::string joined;
        for (int32_t n = 1; n <= count; ++n)
            joined += readFile(partName(base, n));
        return joined;
    }
    void expectFailedFile(const std::string& path, int32_t reason, int32_t error)
    {
        EXPECT_STREQ(jobState.failedPath, path.c_str());
        EXPECT_EQ(jobState.failedReason.load(), reason);
        EXPECT_EQ(jobState.failedError.load(), error) << std::strerror(jobState.failedError.load());
    }

    std::string input = dir.path("data.bin");
    std::string base = dir.path("data");
    std::string merged = dir.path("data_merged.bin");
    std::string content;
};

// Interruptions, short transfers and a system copy that gives up: the copies still come
// out whole, on both the system's copy and the buffer.
struct SurvivableCase {
    const char* why;
    FileCall call;
    int error;
    int times;
    int64_t transferLimit;
    int64_t systemCopyBytes;  // -1: the system copy is not limited
};

class SurvivableFaultTest : public FaultTest, public ::testing::WithParamInterface<SurvivableCase> {};

TEST_P(SurvivableFaultTest, SplitAndMergeComeOutWhole)
{
    const SurvivableCase& fault = GetParam();
    makeInput(static_cast<std::size_t>(chunk) * 5 + chunk / 2);
    const auto arm = [&] {
        armFault(fault.call, 1, fault.error, fault.times);
        limitTransfers(fault.transferLimit);
        if (fault.systemCopyBytes >= 0)
            failSystemCopyAfter(fault.systemCopyBytes, EIO);
    };
    arm();
    ASSERT_EQ(split(input, static_cast<uint32_t>(chunk) * 5 / 2), StatusOk) << fault.why;
    EXPECT_EQ(joinedParts(3), content);
    arm();
    ASSERT_EQ(merge(infoName(base)), StatusOk) << fault.why;
    EXPECT_EQ(readFile(merged), content);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SurvivableFaultTest,
    ::testing::Values(SurvivableCase{"reads interrupted", FileCall::Read, EINTR, 3, 0, 0},
                      SurvivableCase{"writes interrupted", FileCall::Write, EINTR, 3, 0, 0},
                      SurvivableCase{"system copy interrupted", FileCall::CopyRange, EINTR, 3, 0, -1},
                      SurvivableCase{"short reads and writes", FileCall::Read, 0, 0, 1000, 0},
                      SurvivableCase{"system copy fails part-way", FileCall::Read, 0, 0, 0, chunk + 17},
                      SurvivableCase{"no system copy at all", FileCall::CopyRange, ENOSYS, 1000, 0, -1}));

TEST_F(FaultTest, TheBufferMovesTwoAndAHalfChunksInThreePieces)
{
    makeInput(static_cast<std::size_t>(chunk) * 5 / 2);
    armFault(FileCall::CopyRange, 1, ENOSYS, 1000);
    ASSERT_EQ(split(input, static_cast<uint32_t>(content.size())), StatusOk);
    EXPECT_EQ(readFile(partName(base, 1)), content);
    EXPECT_EQ(callsMade(FileCall::Read), 3);
    EXPECT_EQ(callsMade(FileCall::Write), 3 + 2);  // and the checksum list and the info file
}

TEST_F(FaultTest, AReadThatFailsHalfWayLeavesThatPartShort)
{
    makeInput(static_cast<std::size_t>(chunk) * 5);
    armFault(FileCall::CopyRange, 1, ENOSYS, 1000);
    armFault(FileCall::Read, 2, EIO);
    EXPECT_EQ(split(input, static_cast<uint32_t>(chunk) * 5 / 2), StatusPartNotCreated);
    EXPECT_EQ(readFile(partName(base, 1)).size(), static_cast<std::size_t>(chunk));
    EXPECT_EQ(readFile(partName(base, 2)), content.substr(static_cast<std::size_t>(chunk) * 5 / 2));
    expectFailedFile(input, FailureSystem, EIO);
    InfoRecord record;
    EXPECT_EQ(readInfoFile(base, record), StatusOk);
}

TEST_F(FaultTest, AFullDeviceFailsThePartAndTheSplitGoesOn)
{
    makeInput(10);
    armFault(FileCall::Write, 2, ENOSPC);
    EXPECT_EQ(split(input, 4), StatusPartNotCreated);
    EXPECT_EQ(readFile(partName(base, 1)), content.substr(0, 4));
    EXPECT_EQ(readFile(partName(base, 3)), content.substr(8));
    expectFailedFile(partName(base, 2), FailureSystem, ENOSPC);
    EXPECT_EQ(jobState.failedFiles.load(), 1u);
    // The list has lines only for the parts written in full, then the info file's.
    const std::string list = readFile(checksumListName(base));
    EXPECT_EQ(list.size(), 3 * (64 + 2 + std::string("data_part1.qv\n").size()) + 1);
    EXPECT_NE(list.find("  data_part1.qv\n"), std::string::npos);
    EXPECT_EQ(list.find("data_part2.qv"), std::string::npos);
    EXPECT_NE(list.find("  data_part3.qv\n"), std::string::npos);
    EXPECT_NE(list.find("  data_part0.qvo\n"), std::string::npos);
    EXPECT_EQ(merge(partName(base, 1)), StatusPartChanged);
}

TEST_F(FaultTest, AFullDeviceEndsTheMergeWithMergedNotWritten)
{
    makeInput(10);
    makeSet(4);
    armFault(FileCall::Write, 2, ENOSPC);
    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    expectFailedFile(merged, FailureSystem, ENOSPC);
}

TEST_F(FaultTest, ACloseThatFailsAfterACompleteCopyFailsThePart)
{
    makeInput(10);
    armFault(FileCall::Close, 1, EIO);  // the first close is part 1's
    EXPECT_EQ(split(input, 4), StatusPartNotCreated);
    expectFailedFile(partName(base, 1), FailureSystem, EIO);
}

TEST_F(FaultTest, ACloseOfTheMergedFileThatFailsEndsTheMergeWithMergedNotWritten)
{
    makeInput(10);
    makeSet(4);
    // Closes in a merge: the info file, parts 1 to 3, the checksum list, then the merged file.
    armFault(FileCall::Close, 6, EIO);
    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    expectFailedFile(merged, FailureSystem, EIO);
}

TEST_F(FaultTest, AnInfoFileThatCannotBeWrittenGivesInfoNotCreated)
{
    makeInput(10);
    armFault(FileCall::Write, 5, EFBIG);  // three parts, the checksum list, then the info file
    EXPECT_EQ(split(input, 4), StatusInfoNotCreated);
    expectFailedFile(infoName(base), FailureSystem, EFBIG);
}

TEST_F(FaultTest, AnInputThatCannotBeMeasuredWritesNothing)
{
    makeInput(10);
    armFault(FileCall::FactsOfOpenFile, 1, EIO);
    EXPECT_EQ(split(input, 4), StatusInputMissing);
    EXPECT_FALSE(fileExists(partName(base, 1)));
    expectFailedFile(input, FailureSystem, EIO);
}

TEST_F(FaultTest, APartThatCannotBeOpenedIsCountedAndNamed)
{
    makeInput(10);
    makeSet(4);
    armFault(FileCall::OpenToRead, 4, EACCES, 2);  // the info file, the list, part 1, then parts 2 and 3
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    expectFailedFile(partName(base, 2), FailureSystem, EACCES);
    EXPECT_EQ(jobState.failedFiles.load(), 2u);
}

// Large parts go two at a time: a full device stops both copies and ends the merge with
// 210; a part that cannot be opened is still counted and named.
TEST_F(FaultTest, LargePartsCopiedTwoAtATimeStillReportTheirFaults)
{
    makeInput(static_cast<std::size_t>(parallelPartSize) * 9);
    makeSet(static_cast<uint32_t>(parallelPartSize) * 2);
    armFault(FileCall::Write, 7, ENOSPC);
    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    expectFailedFile(merged, FailureSystem, ENOSPC);

    resetFaults();
    std::filesystem::remove(partName(base, 3));
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    expectFailedFile(partName(base, 3), FailureSystem, ENOENT);
    EXPECT_TRUE(readFile(merged) == content.substr(0, parallelPartSize * 4) + content.substr(parallelPartSize * 6))
        << "the parts that opened, in order";
}

// A re-split that stops after its first part, held in the open of part 2 and copied as it
// stands then: the earlier info file and list are gone, so neither verify nor merge takes
// the new part 1 and the old parts 2 to 5 for a whole set.
TEST_F(FaultTest, AReSplitStoppedAfterItsFirstPartLeavesNoSetThatLooksWhole)
{
    makeInput(5000);
    makeSet(1000);
    const std::string earlier = content;
    content = patternBytes(5000, 11);
    writeFile(input, content);
    ASSERT_TRUE(content.substr(1000, 1000) != earlier.substr(1000, 1000));

    holdOpensOf(partName(base, 2));
    int32_t code = 0;
    std::thread job([&] { code = split(input, 1000); });
    while (readFile(partName(base, 1)) != content.substr(0, 1000))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const TempDir stopped;
    for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
        std::filesystem::copy_file(entry.path(), stopped.root() / entry.path().filename());
    releaseHeldOpens();
    job.join();
    EXPECT_EQ(code, StatusOk);

    const std::string stoppedBase = stopped.path("data");
    EXPECT_FALSE(fileExists(infoName(stoppedBase)));
    EXPECT_TRUE(readFile(partName(stoppedBase, 2)) == earlier.substr(1000, 1000));
    EXPECT_EQ(checkPartSet(partName(stoppedBase, 1)).recordCode, StatusInfoMissing);
    EXPECT_EQ(merge(partName(stoppedBase, 1)), StatusInfoMissing);
}

}  // namespace
