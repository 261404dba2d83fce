// A job told where to write, and a job asked to stop.

#include "common/job_state.h"
#include "engine/part_set.h"
#include "worker_fixture.h"

#include <filesystem>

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
    EXPECT_FALSE(fileExists(partName(dir.path("report"), 1)));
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

// A split asked to stop keeps what it wrote and writes no info file; a merge asked to stop
// leaves no merged file, not even the earlier one of that name.
TEST_F(JobOptionsTest, AJobAskedToStopLeavesNoInfoFileAndNoMergedFile)
{
    makeReportSet();
    writeFile(dir.path("report_merged.txt"), "old");
    jobState.stopRequested.store(true);
    EXPECT_EQ(merge(partName(dir.path("report"), 1)), StatusMergedNotWritten);
    EXPECT_FALSE(fileExists(dir.path("report_merged.txt")));

    fs::remove(infoName(dir.path("report")));
    EXPECT_EQ(split(input, 4, 10), StatusInfoNotCreated);
    EXPECT_FALSE(fileExists(infoName(dir.path("report"))));
}

}  // namespace
