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

// Splits 30,000 bytes in dir into three parts of 10,000 with `recoverySlices` recovery
// slices; returns the bytes split.
std::string splitProtected(TempDir& dir, int32_t recoverySlices)
{
    std::string original(30000, '\0');
    for (std::size_t index = 0; index < original.size(); ++index)
        original[index] = static_cast<char>(index * 31 + index / 7);
    writeFile(dir.path("data.bin"), original);
    splitWorker(makeSplitRequest(10000, dir.path("data.bin").c_str(), -1, "", recoverySlices));
    return original;
}

// Flips one bit of the byte at `offset` of the file; returns the file's new bytes.
std::string flipByteOf(const std::string& path, std::size_t offset)
{
    std::string bytes = readFile(path);
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x40);
    writeFile(path, bytes);
    return bytes;
}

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
    const std::string original = splitProtected(dir, 1);
    const std::string damaged = flipByteOf(dir.path("data_part2.qv"), 5);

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
    splitProtected(dir, 2);
    const std::string damaged[2] = {flipByteOf(dir.path("data_part2.qv"), 7), flipByteOf(dir.path("data_part3.qv"), 7)};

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

// A repair of a set whose list is the damaged file (its line for part 2 holds another
// digest): a failed rename of the old list aside or of the new list in leaves the list as it
// was and no temporary list; the repair that follows keeps the old list as .1 and writes the
// split's list again.
class ListRenameTest : public ::testing::TestWithParam<RenameFault> {
protected:
    void TearDown() override { resetFaults(); }
};

TEST_P(ListRenameTest, UndoesWhatItRenamedAndKeepsTheDamagedList)
{
    TempDir dir;
    writeFile(dir.path("data.bin"), std::string(30000, 'q') + "tail");
    splitWorker(makeSplitRequest(10000, dir.path("data.bin").c_str(), -1, "", 1));
    const std::string list = dir.path("data_parts.sha256");
    const std::string written = readFile(list);
    std::string damaged = written;
    const std::size_t digest = damaged.find("  data_part2.qv\n") - 64;
    damaged[digest] = damaged[digest] == '0' ? '1' : '0';
    writeFile(list, damaged);

    failCallsOn("renameNoReplace", GetParam().failingName, EACCES);
    const RepairResult result = repairSet(dir.path("data_part1.qv"));

    EXPECT_EQ(result.outcome, RepairOutcome::Failed);
    EXPECT_EQ(result.failedPath, list);
    EXPECT_EQ(result.problem.error, EACCES);
    EXPECT_EQ(readFile(list), damaged);
    EXPECT_FALSE(fileExists(list + ".1"));
    EXPECT_FALSE(fileExists(list + ".rebuilding"));

    resetFaults();
    const RepairResult again = repairSet(dir.path("data_part1.qv"));
    EXPECT_EQ(again.outcome, RepairOutcome::Repaired);
    EXPECT_EQ(again.listKeptAs, list + ".1");
    EXPECT_EQ(readFile(list), written);
    EXPECT_EQ(readFile(list + ".1"), damaged);
}

INSTANTIATE_TEST_SUITE_P(Repair, ListRenameTest,
                         ::testing::Values(RenameFault{"DamagedListAside", "data_parts.sha256.1"},
                                           RenameFault{"NewListIn", "data_parts.sha256.rebuilding"}),
                         [](const ::testing::TestParamInfo<RenameFault>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
