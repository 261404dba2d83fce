// A job told where to write, and a job asked to stop.

#include "common/job_state.h"
#include "engine/part_set.h"
#include "engine/part_threads.h"
#include "worker_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class JobOptionsTest : public WorkerTest {
protected:
    void TearDown() override { jobState.stopRequested.store(false); }

    std::string input = dir.path("report.txt");
    std::string out = dir.path("out");
};

TEST_F(JobOptionsTest, ASplitIntoAFolderWritesTheSetThereUnderItsOwnNames)
{
    writeFile(input, "0123456789");
    fs::create_directory(out);
    EXPECT_EQ(split(input, 4, 10, out), StatusOk);
    EXPECT_EQ(readFile(partName(out + "/report", 1)), "0123");
    EXPECT_EQ(readFile(partName(out + "/report", 3)), "89");
    EXPECT_TRUE(fileExists(infoName(out + "/report")));
    EXPECT_TRUE(fileExists(checksumListName(out + "/report")));
    EXPECT_FALSE(fileExists(partName(dir.path("report"), 1)));
    EXPECT_FALSE(fileExists(checksumListName(dir.path("report"))));
    EXPECT_FALSE(fileExists(infoName(dir.path("report"))));
}

TEST_F(JobOptionsTest, AMergeIntoAFolderReadsTheSetWhereItIs)
{
    makeReportSet();
    fs::create_directory(out);
    EXPECT_EQ(merge(partName(dir.path("report"), 2), out + "/"), StatusOk);
    EXPECT_EQ(readFile(out + "/report_merged.txt"), "0123456789");
    EXPECT_FALSE(fileExists(dir.path("report_merged.txt")));
}

TEST_F(JobOptionsTest, ASplitIntoAFolderThatIsGoneCreatesNoPart)
{
    writeFile(input, "0123456789");
    EXPECT_EQ(split(input, 4, 10, out), StatusInfoNotCreated);
    EXPECT_FALSE(fileExists(partName(dir.path("report"), 1)));
}

// A split asked to stop keeps what it wrote and writes neither a checksum list nor an info
// file; a merge asked to stop before it wrote a byte keeps the earlier merged file.
// Small parts are copied one after another, large ones two at a time.
class JobAskedToStopTest : public JobOptionsTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(JobAskedToStopTest, LeavesNoListNoInfoFileAndKeepsTheEarlierMergedFile)
{
    const uint32_t partSize = GetParam();
    const std::string base = dir.path("report");
    writeFile(input, patternBytes(static_cast<std::size_t>(partSize) * 3 - 1, 5));
    ASSERT_EQ(split(input, partSize), StatusOk);
    writeFile(dir.path("report_merged.txt"), "old");
    jobState.stopRequested.store(true);
    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    EXPECT_EQ(readFile(dir.path("report_merged.txt")), "old");

    // The earlier parts are not even opened: none is emptied.
    std::vector<std::string> parts;
    for (int32_t part = 1; part <= 3; ++part)
        parts.push_back(readFile(partName(base, part)));
    EXPECT_EQ(split(input, partSize), StatusInfoNotCreated);
    EXPECT_FALSE(fileExists(infoName(base)));
    EXPECT_FALSE(fileExists(checksumListName(base)));
    for (int32_t part = 1; part <= 3; ++part)
        EXPECT_EQ(readFile(partName(base, part)), parts[static_cast<std::size_t>(part) - 1]) << part;
}

INSTANTIATE_TEST_SUITE_P(PartSizes, JobAskedToStopTest, ::testing::Values(4u, static_cast<uint32_t>(parallelPartSize)));

}  // namespace
