// The repair's renames under faults: a rename that fails undoes the renames made, leaves no
// temporary file and says which file failed; nothing of the set is lost.

#include "common/records.h"
#include "engine/part_set.h"
#include "engine/set_repair.h"
#include "engine/workers.h"
#include "faulty_file_calls.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct RenameFault {
    const char* name;
    const char* failingName;  // the file name the failing rename concerns
};

class RepairRenameTest : public ::testing::TestWithParam<RenameFault> {
protected:
    void TearDown() override { resetFaults(); }
};

TEST_P(RepairRenameTest, UndoesWhatItRenamedAndKeepsTheDamagedFile)
{
    TempDir dir;
    std::string original(30000, '\0');
    for (std::size_t index = 0; index < original.size(); ++index)
        original[index] = static_cast<char>(index * 31 + index / 7);
    writeFile(dir.path("data.bin"), original);
    splitWorker(makeSplitRequest(10000, dir.path("data.bin").c_str(), -1, "", 1));
    std::string damaged = readFile(dir.path("data_part2.qv"));
    damaged[5] = static_cast<char>(damaged[5] ^ 0x40);
    writeFile(dir.path("data_part2.qv"), damaged);

    failCallsOn("renameNoReplace", GetParam().failingName, EACCES);
    const RepairResult result = repairSet(dir.path("data_part1.qv"));

    EXPECT_EQ(result.outcome, RepairOutcome::Failed);
    EXPECT_EQ(result.failedPath, dir.path("data_part2.qv"));
    EXPECT_EQ(result.problem.error, EACCES);
    EXPECT_EQ(readFile(dir.path("data_part2.qv")), damaged);
    EXPECT_FALSE(fileExists(dir.path("data_part2.qv.1")));
    EXPECT_FALSE(fileExists(dir.path("data_part2.qv.rebuilding")));

    resetFaults();
    const RepairResult again = repairSet(dir.path("data_part1.qv"));
    EXPECT_EQ(again.outcome, RepairOutcome::Repaired);
    EXPECT_EQ(readFile(dir.path("data_part2.qv")), original.substr(10000, 10000));
    EXPECT_EQ(readFile(dir.path("data_part2.qv.1")), damaged);
}

// With two files to rebuild, a rename that fails for the second undoes the first file's
// renames too: the set is left exactly as the repair found it.
TEST(RepairRenames, FailureOnTheSecondFileUndoesTheFirst)
{
    TempDir dir;
    std::string original(30000, '\0');
    for (std::size_t index = 0; index < original.size(); ++index)
        original[index] = static_cast<char>(index * 17 + index / 5);
    writeFile(dir.path("data.bin"), original);
    splitWorker(makeSplitRequest(10000, dir.path("data.bin").c_str(), -1, "", 2));
    std::string damaged[2] = {readFile(dir.path("data_part2.qv")), readFile(dir.path("data_part3.qv"))};
    for (std::string& bytes : damaged)
        bytes[7] = static_cast<char>(bytes[7] ^ 0x01);
    writeFile(dir.path("data_part2.qv"), damaged[0]);
    writeFile(dir.path("data_part3.qv"), damaged[1]);

    failCallsOn("renameNoReplace", "data_part3.qv.rebuilding", EACCES);
    const RepairResult result = repairSet(dir.path("data_part1.qv"));
    resetFaults();

    EXPECT_EQ(result.outcome, RepairOutcome::Failed);
    EXPECT_EQ(result.failedPath, dir.path("data_part3.qv"));
    EXPECT_EQ(readFile(dir.path("data_part2.qv")), damaged[0]);
    EXPECT_EQ(readFile(dir.path("data_part3.qv")), damaged[1]);
    for (const char* leftover :
         {"data_part2.qv.1", "data_part3.qv.1", "data_part2.qv.rebuilding", "data_part3.qv.rebuilding"})
        EXPECT_FALSE(fileExists(dir.path(leftover))) << leftover;
}

INSTANTIATE_TEST_SUITE_P(Repair, RepairRenameTest,
                         ::testing::Values(RenameFault{"DamagedFileAside", "data_part2.qv.1"},
                                           RenameFault{"RebuiltFileIn", "data_part2.qv.rebuilding"}),
                         [](const ::testing::TestParamInfo<RenameFault>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
