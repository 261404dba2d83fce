// The workers and the copy under faults the file system cannot make on demand, through
// the file-call double linked in place of the system's calls.

#include "common/job_state.h"
#include "common/platform.h"
#include "engine/byte_copy.h"
#include "engine/part_set.h"
#include "engine/part_threads.h"
#include "engine/set_check.h"
#include "engine/set_pass.h"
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
// out whole, on both the system's copy and the buffer. Each fault is aimed at one file of
// the split and one of the merge. The split hashes every byte it copies, so it never asks
// the system to copy; the system's copy is met by a merge of a set without a checksum list.
struct SurvivableCase {
    const char* why;
    const char* call;  // nullptr: no call fails
    int error;
    int times;
    int64_t transferLimit;
    int64_t systemCopyBytes;  // -1: the system copy is not limited
    const char* splitFile;    // nullptr: the split meets no such call
    const char* mergeFile;
    bool mergeWithoutList;  // the list is removed before the merge, which the system then copies
};

class SurvivableFaultTest : public FaultTest, public ::testing::WithParamInterface<SurvivableCase> {};

TEST_P(SurvivableFaultTest, SplitAndMergeComeOutWhole)
{
    const SurvivableCase& fault = GetParam();
    makeInput(static_cast<std::size_t>(chunk) * 5 + chunk / 2);
    const auto arm = [&](const char* file) {
        if (fault.call != nullptr && file != nullptr)
            failCallsOn(fault.call, dir.path(file), fault.error, fault.times);
        limitTransfers(fault.transferLimit);
        if (fault.systemCopyBytes >= 0)
            failSystemCopyAfter(fault.systemCopyBytes, EIO);
    };
    // Every call the fault is armed for fails: all of them, or the first `times`.
    const auto expectFaultMet = [&](const char* file) {
        if (fault.call == nullptr || file == nullptr)
            return;
        if (fault.times == everyCall) {
            EXPECT_GT(callsFailed(), 0) << fault.why;
        } else {
            EXPECT_EQ(callsFailed(), fault.times) << fault.why;
        }
    };
    arm(fault.splitFile);
    ASSERT_EQ(split(input, static_cast<uint32_t>(chunk) * 5 / 2), StatusOk) << fault.why;
    EXPECT_EQ(joinedParts(3), content);
    expectFaultMet(fault.splitFile);
    resetFaults();
    if (fault.mergeWithoutList)
        std::filesystem::remove(checksumListName(base));
    arm(fault.mergeFile);
    ASSERT_EQ(merge(infoName(base)), StatusOk) << fault.why;
    EXPECT_EQ(readFile(merged), content);
    expectFaultMet(fault.mergeFile);
    if (fault.mergeWithoutList) {
        EXPECT_GT(callsMade("copyRangeOnce"), 0) << fault.why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SurvivableFaultTest,
    ::testing::Values(
        SurvivableCase{"reads interrupted", "readOnce", EINTR, 3, 0, 0, "data.bin", "data_part2.qv", false},
        SurvivableCase{"writes interrupted", "writeOnce", EINTR, 3, 0, 0, "data_part2.qv", "data_merged.bin", false},
        SurvivableCase{"system copy interrupted", "copyRangeOnce", EINTR, 3, 0, -1, nullptr, "data_merged.bin", true},
        SurvivableCase{"short reads and writes", nullptr, 0, 0, 1000, 0, "", "", false},
        SurvivableCase{"short reads and writes, no list", nullptr, 0, 0, 1000, 0, "", "", true},
        SurvivableCase{"system copy fails part-way", nullptr, 0, 0, 0, chunk + 17, "", "", true},
        SurvivableCase{"no system copy at all", "copyRangeOnce", ENOSYS, everyCall, 0, -1, nullptr, "data_merged.bin",
                       true}));

TEST_F(FaultTest, TheBufferMovesTwoAndAHalfChunksInThreePieces)
{
    makeInput(static_cast<std::size_t>(chunk) * 5 / 2);
    failSystemCopiesOf(input, ENOSYS);
    ASSERT_EQ(split(input, static_cast<uint32_t>(content.size())), StatusOk);
    EXPECT_EQ(readFile(partName(base, 1)), content);
    EXPECT_EQ(callsMade("readOnce"), 3);
    EXPECT_EQ(callsMade("writeOnce"), 3 + 2);  // and the checksum list and the info file
}

TEST_F(FaultTest, AReadThatFailsHalfWayLeavesThatPartShort)
{
    makeInput(static_cast<std::size_t>(chunk) * 5);
    failSystemCopiesOf(input, ENOSYS);
    failReadsAfter(input, chunk, EIO);
    EXPECT_EQ(split(input, static_cast<uint32_t>(chunk) * 5 / 2), StatusPartNotCreated);
    EXPECT_EQ(readFile(partName(base, 1)).size(), static_cast<std::size_t>(chunk));
    expectFailedFile(input, FailureSystem, EIO);
    InfoRecord record;
    EXPECT_EQ(readInfoFile(base, record), StatusOk);
}

TEST_F(FaultTest, AFullDeviceFailsThePartAndTheSplitGoesOn)
{
    makeInput(10);
    failWritesTo(partName(base, 2), ENOSPC);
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

TEST_F(FaultTest, AnInputThatCannotBeMeasuredWritesNothing)
{
    makeInput(10);
    failCallsOn("factsOfOpenFile", input, EIO);
    EXPECT_EQ(split(input, 4), StatusInputMissing);
    EXPECT_FALSE(fileExists(partName(base, 1)));
    expectFailedFile(input, FailureSystem, EIO);
}

TEST_F(FaultTest, APartThatCannotBeOpenedIsCountedAndNamed)
{
    makeInput(10);
    makeSet(4);
    failOpensOf(partName(base, 2), EACCES);
    failOpensOf(partName(base, 3), EACCES);
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    expectFailedFile(partName(base, 2), FailureSystem, EACCES);
    EXPECT_EQ(jobState.failedFiles.load(), 2u);
}

TEST_F(FaultTest, AnEarlierLongerPartThatCannotBeCutIsNotWrittenInto)
{
    makeInput(10);
    const std::string earlier = patternBytes(100, 3);
    writeFile(partName(base, 2), earlier);
    failCallsOn("cutToZero", partName(base, 2), EROFS);
    EXPECT_EQ(split(input, 4), StatusPartNotCreated);
    expectFailedFile(partName(base, 2), FailureSystem, EROFS);
    EXPECT_EQ(readFile(partName(base, 2)), earlier);
    EXPECT_EQ(readFile(partName(base, 3)), content.substr(8));
}

TEST_F(FaultTest, AnEarlierMergedFileThatCannotBeRemovedIsNeitherWrittenNorAppendedTo)
{
    makeInput(10);
    makeSet(4);
    writeFile(merged, "earlier");
    failCallsOn("removeName", merged, EACCES);
    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    // The reason is the removal's own, not the "File exists" of the file still in the way.
    expectFailedFile(merged, FailureNotRemoved, EACCES);
    EXPECT_EQ(readFile(merged), "earlier");
}

// A merge of a set without a list is copied by the system; where that moves nothing, the
// buffer copies the part.
TEST_F(FaultTest, ASystemCopyThatMovesNothingLeavesTheCopyToTheBuffer)
{
    makeInput(static_cast<std::size_t>(chunk) * 5 / 2);
    makeSet(static_cast<uint32_t>(content.size()));
    std::filesystem::remove(checksumListName(base));
    callsMoveNothing("copyRangeOnce", merged);
    ASSERT_EQ(merge(partName(base, 1)), StatusOk);
    EXPECT_EQ(readFile(merged), content);
    EXPECT_GT(callsMade("copyRangeOnce"), 0);
}

// One call on one file of the set fails: the job ends with its code and names that file
// with the reason. A write that moves nothing says nothing of its own; it is reported as an
// input/output error, never with a reason left by an earlier call (a merge looks for an
// earlier merged file first, which leaves "No such file or directory").
struct OneFileFault {
    const char* name;
    bool merge;  // the fault is met by a merge of the set, otherwise by the split
    const char* call;
    const char* file;  // the file's name in the test's directory
    int error;         // 0: the call moves nothing and reports no error of its own
    StatusCode code;
    int reported;  // the error the job reports for the file
};

class OneFileFaultTest : public FaultTest, public ::testing::WithParamInterface<OneFileFault> {};

TEST_P(OneFileFaultTest, EndsTheJobNamingTheFileAndTheReason)
{
    const OneFileFault& fault = GetParam();
    makeInput(10);
    if (fault.merge)
        makeSet(4);
    const std::string file = dir.path(fault.file);
    if (fault.error == 0)
        callsMoveNothing(fault.call, file);
    else
        failCallsOn(fault.call, file, fault.error);
    EXPECT_EQ(fault.merge ? merge(partName(base, 1)) : split(input, 4), fault.code);
    expectFailedFile(file, FailureSystem, fault.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OneFileFaultTest,
    ::testing::Values(
        OneFileFault{"CloseOfAPart", false, "closeOnce", "data_part1.qv", EIO, StatusPartNotCreated, EIO},
        OneFileFault{"CloseOfTheInfoFile", false, "closeOnce", "data_part0.qvo", EIO, StatusInfoNotCreated, EIO},
        OneFileFault{"CloseOfTheMergedFile", true, "closeOnce", "data_merged.bin", EIO, StatusMergedNotWritten, EIO},
        OneFileFault{"WriteOfTheInfoFile", false, "writeOnce", "data_part0.qvo", EFBIG, StatusInfoNotCreated, EFBIG},
        OneFileFault{"WriteOfTheChecksumList", false, "writeOnce", "data_parts.sha256", ENOSPC, StatusInfoNotCreated,
                     ENOSPC},
        OneFileFault{"CloseOfTheChecksumList", false, "closeOnce", "data_parts.sha256", EIO, StatusInfoNotCreated, EIO},
        OneFileFault{"FullDeviceInAMerge", true, "writeOnce", "data_merged.bin", ENOSPC, StatusMergedNotWritten,
                     ENOSPC},
        OneFileFault{"ReadOfTheInfoFile", true, "readOnce", "data_part0.qvo", EIO, StatusInfoMissing, EIO},
        OneFileFault{"WriteThatMovesNothingIntoAPart", false, "writeOnce", "data_part2.qv", 0, StatusPartNotCreated,
                     EIO},
        OneFileFault{"WriteThatMovesNothingIntoTheMergedFile", true, "writeOnce", "data_merged.bin", 0,
                     StatusMergedNotWritten, EIO}),
    [](const ::testing::TestParamInfo<OneFileFault>& info) { return std::string(info.param.name); });

// Large parts go two at a time: a full device stops both copies and ends the merge with
// 210; a part that cannot be opened is still counted and named.
TEST_F(FaultTest, LargePartsCopiedTwoAtATimeStillReportTheirFaults)
{
    makeInput(static_cast<std::size_t>(parallelPartSize) * 9);
    makeSet(static_cast<uint32_t>(parallelPartSize) * 2);
    failWritesTo(merged, ENOSPC);
    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    expectFailedFile(merged, FailureSystem, ENOSPC);

    resetFaults();
    std::filesystem::remove(partName(base, 3));
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    expectFailedFile(partName(base, 3), FailureSystem, ENOENT);
    EXPECT_TRUE(readFile(merged) == content.substr(0, parallelPartSize * 4) + content.substr(parallelPartSize * 6))
        << "the parts that opened, in order";

    // A part that opens but cannot be read counts as well: its place is never taken for
    // its bytes.
    resetFaults();
    makeSet(static_cast<uint32_t>(parallelPartSize) * 2);
    failReadsOf(partName(base, 2), EIO);
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    expectFailedFile(partName(base, 2), FailureSystem, EIO);
    EXPECT_EQ(lastSetReport().missingParts.first, std::vector<int32_t>{2});
}

// A re-split stops before its first part, with 203 naming the file, when it cannot clear
// the way for its info file and list: nothing of the earlier set is written over.
struct BlockedReSplit {
    const char* name;
    const char* call;
    const char* file;
    int32_t reason;
};

class BlockedReSplitTest : public FaultTest, public ::testing::WithParamInterface<BlockedReSplit> {};

TEST_P(BlockedReSplitTest, StopsBeforeItsFirstPart)
{
    makeInput(5000);
    makeSet(1000);
    const std::string earlierPart = readFile(partName(base, 1));
    writeFile(input, patternBytes(5000, 12));
    failCallsOn(GetParam().call, dir.path(GetParam().file), EACCES);
    EXPECT_EQ(split(input, 1000), StatusInfoNotCreated);
    expectFailedFile(dir.path(GetParam().file), GetParam().reason, EACCES);
    EXPECT_EQ(readFile(partName(base, 1)), earlierPart);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BlockedReSplitTest,
    ::testing::Values(BlockedReSplit{"InfoFileNotRemoved", "removeName", "data_part0.qvo", FailureNotRemoved},
                      BlockedReSplit{"ListNotRemoved", "removeName", "data_parts.sha256", FailureNotRemoved},
                      BlockedReSplit{"ListNotCreated", "openToWrite", "data_parts.sha256", FailureSystem}),
    [](const ::testing::TestParamInfo<BlockedReSplit>& info) { return std::string(info.param.name); });

// A list that exists but cannot be opened is not taken for no list: the merge ends with
// 207, keeps its merged file, and the report names the list with the system's reason.
TEST_F(FaultTest, AListThatCannotBeOpenedIsNoMissingList)
{
    makeInput(5000);
    makeSet(1000);
    failOpensOf(checksumListName(base), EACCES);
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    EXPECT_EQ(readFile(merged), content);
    EXPECT_EQ(lastSetReport().listState, ListState::Unreadable);
    EXPECT_EQ(lastSetReport().listProblem.error, EACCES);
    EXPECT_FALSE(jobState.checksumsChecked.load());
    EXPECT_FALSE(checkPartSet(partName(base, 1)).whole());

    resetFaults();
    failReadsOf(checksumListName(base), EIO);
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    EXPECT_EQ(lastSetReport().listProblem.error, EIO);
}

// The free-space query is a row of the file-call table like the rest: a query that fails
// counts as room enough, and the job goes on.
TEST_F(FaultTest, AFreeSpaceQueryThatFailsCountsAsRoomEnough)
{
    makeInput(5000);
    makeSet(1000);
    failCallsOn("freeBytesOf", volumeRootOf(merged), EIO);
    EXPECT_EQ(merge(partName(base, 1)), StatusOk);
    EXPECT_EQ(callsFailed(), 1);
    EXPECT_EQ(readFile(merged), content);
}

// A merge stopped while it writes removes only the merged file it made: a file that
// someone else moved to that name meanwhile stays.
TEST_F(FaultTest, AStoppedMergeKeepsAnotherFileAtTheMergedName)
{
    makeInput(5000);
    makeSet(1000);
    holdOpensOf(partName(base, 3));
    int32_t code = 0;
    std::thread job([&] { code = merge(partName(base, 1)); });
    while (!fileExists(merged) || std::filesystem::file_size(merged) < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    writeFile(dir.path("other.bin"), "someone else's");
    std::error_code moved;
    std::filesystem::rename(dir.path("other.bin"), merged, moved);
    jobState.stopRequested.store(true);
    releaseHeldOpens();
    job.join();
    jobState.stopRequested.store(false);
    if (moved)
        GTEST_SKIP() << "no file can be moved over an open one here: " << moved.message();
    EXPECT_EQ(code, StatusMergedNotWritten);
    EXPECT_EQ(readFile(merged), "someone else's");
    EXPECT_TRUE(lastSetReport().mergedFileMade);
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
