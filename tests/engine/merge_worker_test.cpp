/*
 * Tests for the merge worker. Each test builds a set in a temporary directory through the shared
 * WorkerTest fixture, either with makeReportSet or by splitting a file. It then calls merge with
 * one file of that set and checks the status code it returns and the bytes of the merged file.
 * Many tests also check that a merge that fails leaves an earlier merged file exactly as it was.
 */
#include "common/job_state.h"
#include "common/platform.h"
#include "engine/part_set.h"
#include "fake_free_space.h"
#include "worker_fixture.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class MergeWorkerTest : public WorkerTest {
protected:
    // The stem that partName, infoName and checksumListName build the set's names from; merged is
    // where the merge of report.txt writes.
    std::string base = dir.path("report");
    std::string merged = dir.path("report_merged.txt");
};

class MergeFromAnyFileTest : public MergeWorkerTest, public ::testing::WithParamInterface<const char*> {};

// Every file named in SetFiles leads to the same set, because all ten bytes come back in order;
// bytesMoved counts the bytes the merge wrote.
TEST_P(MergeFromAnyFileTest, JoinsThePartsInOrder)
{
    makeReportSet();
    EXPECT_EQ(merge(dir.path(GetParam())), StatusOk);
    EXPECT_EQ(readFile(merged), "0123456789");
    EXPECT_EQ(jobState.bytesMoved.load(), 10u);
}

INSTANTIATE_TEST_SUITE_P(SetFiles, MergeFromAnyFileTest,
                         ::testing::Values("report_part1.qv", "report_part2.qv", "report_part3.qv", "report_part0.qvo",
                                           "report_copy.qv"));

// 3 MiB plus 17 bytes is 3,145,745 bytes, so 1,000,000-byte parts give four of them, the last
// holding 145,745. The input is removed first, so the merged file can only come from the parts.
TEST_F(MergeWorkerTest, ALargeSetMergesBackToTheOriginal)
{
    const std::string input = dir.path("big.bin");
    const std::string content = patternBytes(3 * 1048576 + 17);
    writeFile(input, content);
    ASSERT_EQ(split(input, 1000000), StatusOk);
    fs::remove(input);
    EXPECT_EQ(merge(dir.path("big_part4.qv")), StatusOk);
    EXPECT_EQ(readFile(dir.path("big_merged.bin")), content);
}

// Parts of more than one piece of the system's copy (8 MiB): with their list they pass
// through the buffer to be hashed; without it the system copies them.
TEST_F(MergeWorkerTest, PartsLargerThanTheSystemCopysPieceMergeBack)
{
    const std::string input = dir.path("big.bin");
    const std::string content = patternBytes(20 * 1048576 + 17);
    writeFile(input, content);
    // 20 MiB plus 17 bytes at 17 MiB per part gives two parts. The second merge below runs after
    // the checksum list is removed.
    ASSERT_EQ(split(input, 17 * 1048576), StatusOk);
    fs::remove(input);
    EXPECT_EQ(merge(dir.path("big_part0.qvo")), StatusOk);
    EXPECT_EQ(readFile(dir.path("big_merged.bin")), content);

    fs::remove(dir.path("big_merged.bin"));
    fs::remove(checksumListName(dir.path("big")));
    EXPECT_EQ(merge(dir.path("big_part0.qvo")), StatusOk);
    EXPECT_EQ(readFile(dir.path("big_merged.bin")), content);
}

TEST_F(MergeWorkerTest, ReplacesAnEarlierMergedFile)
{
    makeReportSet();
    writeFile(merged, std::string(50, 'x'));
    EXPECT_EQ(merge(partName(base, 1)), StatusOk);
    EXPECT_EQ(readFile(merged), "0123456789");
}

TEST_F(MergeWorkerTest, AnInputWithoutExtensionMergesToANameWithout)
{
    const std::string input = dir.path("README");
    writeFile(input, "abcdef");
    ASSERT_EQ(split(input, 4), StatusOk);
    EXPECT_EQ(merge(dir.path("README_part0.qvo")), StatusOk);
    EXPECT_EQ(readFile(dir.path("README_merged")), "abcdef");
}

// Without part 2 ("4567") the other parts still join into "012389". Without parts 1 and 2 only
// "89" is left. With no part at all nothing is written, even when the merge starts from the info
// file.
TEST_F(MergeWorkerTest, AppendsThePartsThatAreThereAndReportsTheMissingOnes)
{
    makeReportSet();
    fs::remove(partName(base, 2));
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    EXPECT_EQ(readFile(merged), "012389");

    fs::remove(partName(base, 1));
    EXPECT_EQ(merge(partName(base, 3)), StatusPartMissing);
    EXPECT_EQ(readFile(merged), "89");

    fs::remove(partName(base, 3));
    writeFile(merged, "old");
    EXPECT_EQ(merge(infoName(base)), StatusPartMissing);
    EXPECT_EQ(readFile(merged), "old") << "a merge that writes no byte keeps the earlier merged file";
}

// The set records three parts, so a fourth part file is ignored even when the merge starts from
// it.
TEST_F(MergeWorkerTest, PartsAboveTheCountAreNotRead)
{
    makeReportSet();
    writeFile(partName(base, 4), "extra");
    EXPECT_EQ(merge(partName(base, 4)), StatusOk);
    EXPECT_EQ(readFile(merged), "0123456789");
}

// A five-byte part 2 is still appended, giving "01234567!89". A part shorter than it was split is
// reported as changed too.
TEST_F(MergeWorkerTest, APartOfAnotherSizeIsNotAsSplitAndItsBytesStay)
{
    makeReportSet();
    writeFile(partName(base, 2), "4567!");
    EXPECT_EQ(merge(partName(base, 1)), StatusPartChanged);
    EXPECT_EQ(readFile(merged), "01234567!89");

    writeFile(partName(base, 2), "45");
    EXPECT_EQ(merge(partName(base, 1)), StatusPartChanged);
}

// The remaining parts add up to 8 of the recorded 10 bytes, yet the status is PartMissing and not
// PartChanged.
TEST_F(MergeWorkerTest, AMissingPartOutranksTheSizeMismatch)
{
    makeReportSet();
    fs::remove(partName(base, 3));
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
}

// The merged name is taken by a directory, so the merge cannot write. Its status outranks the
// missing part 2, and the directory's file survives.
TEST_F(MergeWorkerTest, AMergedFileThatCannotBeWrittenEndsTheMerge)
{
    makeReportSet();
    fs::create_directory(merged);
    writeFile(merged + pathSeparator + "keep.txt", "mine");
    fs::remove(partName(base, 2));

    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    EXPECT_EQ(readFile(merged + pathSeparator + "keep.txt"), "mine");
}

struct RefusedMergeCase {
    const char* why;
    const char* chosen;
    const char* infoFileContent;  // nullptr: no info file
    StatusCode code;
};

class RefusedMergeTest : public MergeWorkerTest, public ::testing::WithParamInterface<RefusedMergeCase> {};

// Only part 1 exists. The info text is stored through flipHighBits, and every refusal keeps the
// earlier merged file.
TEST_P(RefusedMergeTest, ChangesNothing)
{
    writeFile(partName(base, 1), "0123");
    writeFile(merged, "earlier");
    if (GetParam().infoFileContent != nullptr)
        writeFile(infoName(base), flipHighBits(GetParam().infoFileContent));

    EXPECT_EQ(merge(dir.path(GetParam().chosen)), GetParam().code) << GetParam().why;
    EXPECT_EQ(readFile(merged), "earlier") << GetParam().why;
}

// The info records differ from the accepted one in a single field: a signature one letter short,
// an extension holding a backslash, or a part count above the byte count.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedMergeTest,
    ::testing::Values(
        RefusedMergeCase{"upper-case extension", "report_part1.QV", "Quorvanteline v 1.0.1.txt.4", StatusNotMergeable},
        RefusedMergeCase{"no extension", "report_part1", "Quorvanteline v 1.0.1.txt.4", StatusNotMergeable},
        RefusedMergeCase{"no underscore", "report.qv", "Quorvanteline v 1.0.1.txt.4", StatusBadPartName},
        RefusedMergeCase{"no info file", "report_part1.qv", nullptr, StatusInfoMissing},
        RefusedMergeCase{"record without signature", "report_part1.qv", "Quorvantelin v 1.0.1.txt.4",
                         StatusInfoInvalid},
        RefusedMergeCase{"extension leaving the directory", "report_part1.qv", "Quorvanteline v 1.0.1.dir\\x.4",
                         StatusInfoInvalid},
        RefusedMergeCase{"more parts than bytes", "report_part1.qv", "Quorvanteline v 1.0.2000000000.txt.4",
                         StatusInfoInvalid}));

// 9 free bytes is below the recorded 10, so the merge refuses and creates nothing. The space is
// asked of the volume that holds the parts, and exactly 10 bytes is enough.
TEST_F(MergeWorkerTest, NeedsFreeSpaceForTheRecordedSize)
{
    makeReportSet();
    fakeVolume.freeBytes = 9;
    EXPECT_EQ(merge(partName(base, 1)), StatusNoSpace);
    EXPECT_FALSE(fileExists(merged));
    EXPECT_EQ(fakeVolume.lastRootAsked, volumeRootOf(partName(base, 1)));

    fakeVolume.freeBytes = 10;
    EXPECT_EQ(merge(partName(base, 1)), StatusOk);
}

// The underscore is only in the directory name. The file name report.qv has none, so it is not
// taken as a part name.
TEST_F(MergeWorkerTest, ADirectoryUnderscoreDoesNotCount)
{
    fs::create_directory(dir.root() / "my_docs");
    EXPECT_EQ(merge(dir.path("my_docs") + pathSeparator + "report.qv"), StatusBadPartName);
}

}  // namespace
