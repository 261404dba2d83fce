/*
 * Tests splitWorker through the fixture's split call. The tests cover the byte ranges it cuts, the
 * base name taken from the input, and what existing or uncreatable files do to the result. They
 * also cover the free-space check made before writing and the byte counters left in jobState. Each
 * test checks the files left in WorkerTest's temporary directory, reading parts by partName and
 * the record by readInfoFile.
 */
#include "common/job_state.h"
#include "common/platform.h"
#include "engine/part_set.h"
#include "fake_free_space.h"
#include "worker_fixture.h"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SplitWorkerTest : public WorkerTest {
protected:
    // The sizes of parts 1, 2, ... of `base`, up to the first one missing.
    std::vector<std::size_t> partSizes(const std::string& base)
    {
        std::vector<std::size_t> sizes;
        // Stops at the first missing number, so a part after a gap is not counted.
        for (int32_t n = 1; fileExists(partName(base, n)); ++n)
            sizes.push_back(readFile(partName(base, n)).size());
        return sizes;
    }
};

TEST_F(SplitWorkerTest, WritesTheWorkedExampleByteForByte)
{
    makeReportSet();
    const std::string base = dir.path("report");
    // 10 bytes in 4-byte parts give 4, 4 and the remaining 2.
    EXPECT_EQ(readFile(partName(base, 1)), "0123");
    EXPECT_EQ(readFile(partName(base, 2)), "4567");
    EXPECT_EQ(readFile(partName(base, 3)), "89");
    EXPECT_FALSE(fileExists(partName(base, 4)));
    // The info file holds the plain record with every byte's high bit toggled.
    EXPECT_EQ(readFile(infoName(base)), flipHighBits(std::string(infoSignature) + ".3.txt.10"));
    EXPECT_EQ(fs::file_size(infoName(base)), 28u);
}

struct PartLayoutCase {
    std::size_t fileSize;
    uint32_t partSize;
    std::vector<std::size_t> sizes;
};

class PartLayoutTest : public SplitWorkerTest, public ::testing::WithParamInterface<PartLayoutCase> {};

TEST_P(PartLayoutTest, CutsConsecutiveRangesThatJoinToTheInput)
{
    const std::string input = dir.path("song.mp3");
    const std::string content = patternBytes(GetParam().fileSize);
    writeFile(input, content);

    ASSERT_EQ(split(input, GetParam().partSize), StatusOk);
    const std::string base = dir.path("song");
    // Every part is full except the last, which holds the remainder: 10 bytes in parts of 3 give
    // 3, 3, 3, 1.
    EXPECT_EQ(partSizes(base), GetParam().sizes);
    std::string joined;
    for (std::size_t n = 1; n <= GetParam().sizes.size(); ++n)
        joined += readFile(partName(base, static_cast<int32_t>(n)));
    // Joined in order, the parts must equal the input byte for byte.
    EXPECT_EQ(joined, content);
    InfoRecord record;
    ASSERT_EQ(readInfoFile(base, record), StatusOk);
    EXPECT_EQ(record.partCount, static_cast<int32_t>(GetParam().sizes.size()));
    EXPECT_EQ(record.fileSize, static_cast<int32_t>(GetParam().fileSize));
    EXPECT_EQ(record.extension, ".mp3");
}

// For example, 20 MiB in parts of 9 MiB + 3 gives two full parts (18 MiB + 6) and a last part of 2
// MiB - 6.
INSTANTIATE_TEST_SUITE_P(Layouts, PartLayoutTest,
                         ::testing::Values(PartLayoutCase{9, 3, {3, 3, 3}}, PartLayoutCase{10, 3, {3, 3, 3, 1}},
                                           PartLayoutCase{10, 10, {10}}, PartLayoutCase{10, 2, {2, 2, 2, 2, 2}},
                                           PartLayoutCase{12, 1, std::vector<std::size_t>(12, 1)},
                                           PartLayoutCase{3 * 1048576 + 5, 1048576, {1048576, 1048576, 1048576, 5}},
                                           // Ranges of more than one piece of the system's copy
                                           // (8 MiB), the second from the middle of the input.
                                           PartLayoutCase{20 * 1048576 + 17, 20 * 1048576 + 17, {20 * 1048576 + 17}},
                                           PartLayoutCase{20 * 1048576,
                                                          9 * 1048576 + 3,
                                                          {9 * 1048576 + 3, 9 * 1048576 + 3, 2 * 1048576 - 6}}));

TEST_F(SplitWorkerTest, ADotInADirectoryNameStaysInTheDirectory)
{
    fs::create_directory(dir.root() / "my.dir");
    const std::string input = dir.path("my.dir") + pathSeparator + "notes";
    writeFile(input, "abcdef");

    ASSERT_EQ(split(input, 4), StatusOk);
    EXPECT_EQ(readFile(input + "_part1.qv"), "abcd");
    EXPECT_EQ(readFile(input + "_part2.qv"), "ef");
    // A file with no extension is recorded with a lone dot: ".2..6" is 2 parts of a 6-byte file.
    EXPECT_EQ(readFile(input + "_part0.qvo"), flipHighBits(std::string(infoSignature) + ".2..6"));
    // The base name is not cut at the dot in "my.dir".
    EXPECT_FALSE(fileExists(dir.path("my_part1.qv")));
}

TEST_F(SplitWorkerTest, KeepsAllButTheLastExtensionInTheBaseName)
{
    const std::string input = dir.path("archive.tar.gz");
    writeFile(input, "0123456789");
    ASSERT_EQ(split(input, 5), StatusOk);
    // The base name keeps ".tar", and only ".gz" goes into the record.
    EXPECT_EQ(readFile(dir.path("archive.tar_part2.qv")), "56789");
    InfoRecord record;
    ASSERT_EQ(readInfoFile(dir.path("archive.tar"), record), StatusOk);
    EXPECT_EQ(record.extension, ".gz");
}

TEST_F(SplitWorkerTest, RewritesEarlierPartsUpToTheCountAndLeavesTheRest)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, "0123456789");
    ASSERT_EQ(split(input, 2), StatusOk);
    // The second split writes three parts over the first split's five. Parts 4 and 5 of the first
    // split stay as they were ("67", "89").
    ASSERT_EQ(split(input, 4), StatusOk);
    const std::string base = dir.path("report");
    EXPECT_EQ(readFile(partName(base, 3)), "89");
    EXPECT_EQ(readFile(partName(base, 4)), "67");
    EXPECT_EQ(readFile(partName(base, 5)), "89");
}

TEST_F(SplitWorkerTest, APartThatCannotBeCreatedIsSkippedAndReported)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, "0123456789");
    // A directory in part 3's name makes that part impossible to create.
    fs::create_directory(dir.path("report_part3.qv"));

    // The other parts are still written, and the record still counts all 5 parts.
    EXPECT_EQ(split(input, 2), StatusPartNotCreated);
    const std::string base = dir.path("report");
    EXPECT_EQ(readFile(partName(base, 1)), "01");
    EXPECT_EQ(readFile(partName(base, 2)), "23");
    EXPECT_EQ(readFile(partName(base, 4)), "67");
    EXPECT_EQ(readFile(partName(base, 5)), "89");
    InfoRecord record;
    ASSERT_EQ(readInfoFile(base, record), StatusOk);
    EXPECT_EQ(record.partCount, 5);
}

TEST_F(SplitWorkerTest, AnInfoFileThatCannotBeCreatedOutranksMissingParts)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, "0123456789");
    // A directory in the info file's name blocks only the info file; part 3 is still written.
    fs::create_directory(dir.path("report_part0.qvo"));
    EXPECT_EQ(split(input, 4), StatusInfoNotCreated);
    EXPECT_EQ(readFile(dir.path("report_part3.qv")), "89");

    fs::remove(dir.path("report_part2.qv"));
    fs::create_directory(dir.path("report_part2.qv"));
    // With part 2 also blocked, the info file's status is the one reported.
    EXPECT_EQ(split(input, 4), StatusInfoNotCreated);
}

TEST_F(SplitWorkerTest, AMissingInputWritesNothing)
{
    EXPECT_EQ(split(dir.path("gone.txt"), 4), StatusInputMissing);
    // A missing input stops the split before any file is created.
    EXPECT_TRUE(fs::is_empty(dir.root()));
}

TEST_F(SplitWorkerTest, NeedsFreeSpaceForTheWholeFile)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, "0123456789");

    // 9 free bytes for a 10-byte input are refused before any part is written. The volume asked
    // about is the one holding the input.
    fakeVolume.freeBytes = 9;
    EXPECT_EQ(split(input, 4), StatusNoSpace);
    EXPECT_FALSE(fileExists(dir.path("report_part1.qv")));
    EXPECT_EQ(fakeVolume.lastRootAsked, volumeRootOf(input));

    // Free space equal to the input's size is enough.
    fakeVolume.freeBytes = 10;
    EXPECT_EQ(split(input, 4), StatusOk);

    // When the volume gives no answer, the split goes ahead.
    fakeVolume.answers = false;
    EXPECT_EQ(split(dir.path("report.txt"), 5), StatusOk);
}

TEST_F(SplitWorkerTest, AZeroPartSizeWritesNothing)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, "0123456789");
    // A part size of 0 writes neither parts nor the info file.
    EXPECT_EQ(split(input, 0), StatusPartNotCreated);
    EXPECT_FALSE(fileExists(dir.path("report_part1.qv")));
    EXPECT_FALSE(fileExists(dir.path("report_part0.qvo")));
}

TEST_F(SplitWorkerTest, CountsTheBytesItMoves)
{
    const std::string input = dir.path("report.txt");
    writeFile(input, patternBytes(5000));
    ASSERT_EQ(split(input, 1000), StatusOk);
    // Both counters end at the input's size.
    EXPECT_EQ(jobState.bytesTotal.load(), 5000u);
    EXPECT_EQ(jobState.bytesMoved.load(), 5000u);
}

}  // namespace
