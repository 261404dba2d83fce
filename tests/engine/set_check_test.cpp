/*
 * Tests checkPartSet, which takes any file of a set and reads its info record. It reports, without
 * writing, which parts are missing, which have the wrong size, and the total size of the parts
 * found. Each test works in WorkerTest's temporary directory. makeReportSet writes the 10-byte
 * report set with parts "0123", "4567" and "89", and the tests remove or rewrite parts before
 * checking. Each list in the report holds the first part numbers found (first), a count of all of
 * them and, for missing parts, their problems.
 */
#include "engine/part_set.h"
#include "engine/set_check.h"
#include "worker_fixture.h"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SetCheckTest : public WorkerTest {
protected:
    // The base of the set that makeReportSet writes.
    std::string base = dir.path("report");
};

TEST_F(SetCheckTest, AWholeSetPasses)
{
    makeReportSet();
    // Any part's name leads to the set; the total size is 4 + 4 + 2 = 10.
    const SetReport report = checkPartSet(partName(base, 2));
    EXPECT_TRUE(report.whole());
    EXPECT_EQ(report.record.partCount, 3);
    EXPECT_EQ(report.totalSize, 10);
}

TEST_F(SetCheckTest, NamesMissingPartsAndPartsOfTheWrongSize)
{
    makeReportSet();
    fs::remove(partName(base, 1));
    writeFile(partName(base, 3), "8");
    // With part 1 gone and part 3 cut to one byte, the total is part 2's 4 bytes plus part 3's 1,
    // so 5. The missing part's problem is recorded as FailureSystem.
    SetReport report = checkPartSet(infoName(base));
    EXPECT_FALSE(report.whole());
    EXPECT_EQ(report.missingParts.first, std::vector<int32_t>{1});
    EXPECT_EQ(report.missingParts.problems.at(0).failure, FailureSystem);
    EXPECT_EQ(report.wrongSizeParts.first, std::vector<int32_t>{3});
    EXPECT_EQ(report.totalSize, 5);

    // Rewrites all three parts, so the second check starts from a whole set.
    makeReportSet();
    writeFile(partName(base, 2), "45678");
    writeFile(partName(base, 3), "123456");
    report = checkPartSet(infoName(base));
    EXPECT_EQ(report.missingParts.count, 0);
    // Parts of 5 and 6 bytes are both named, and the missing count stays 0.
    EXPECT_EQ(report.wrongSizeParts.first, (std::vector<int32_t>{2, 3}));
}

// The last part holds what the full parts leave of the file, to the byte: shorter or
// longer, it is named.
TEST_F(SetCheckTest, ALastPartShortOrLongIsNamed)
{
    // The last part must hold 10 - 2 * 4 = 2 bytes; one byte and three bytes are both refused.
    for (const char* lastPart : {"8", "890"}) {
        SCOPED_TRACE(lastPart);
        makeReportSet();
        writeFile(partName(base, 3), lastPart);
        const SetReport report = checkPartSet(infoName(base));
        EXPECT_EQ(report.missingParts.count, 0);
        EXPECT_EQ(report.wrongSizeParts.first, std::vector<int32_t>{3});
        EXPECT_FALSE(report.whole());
    }
}

TEST_F(SetCheckTest, ALoneLastPartMustHoldTheWholeFile)
{
    // The plain record is flipped because the info file is stored that way. A lone part of a
    // 10-byte file must be 10 bytes, so 9 is wrong.
    writeFile(infoName(base), flipHighBits(plainInfoRecord({1, ".txt", 10})));
    writeFile(partName(base, 1), "012345678");
    EXPECT_EQ(checkPartSet(infoName(base)).wrongSizeParts.first, std::vector<int32_t>{1});
}

TEST_F(SetCheckTest, ListsTheFirstTwentyPartsOfAKindAndCountsTheRest)
{
    writeFile(infoName(base), flipHighBits(plainInfoRecord({45, ".txt", 450})));
    // Only the odd parts are written: 10 bytes each below 30, and 3 bytes each from 31 on.
    for (int32_t n = 1; n <= 45; n += 2)
        writeFile(partName(base, n), std::string(n < 30 ? 10 : 3, 'x'));
    const SetReport report = checkPartSet(infoName(base));
    // The 22 even parts from 2 to 44 are missing. Only listedPartsLimit of them are listed, here
    // 2, 4, ... 40, which is twenty.
    EXPECT_EQ(report.missingParts.count, 22);
    ASSERT_EQ(report.missingParts.first.size(), listedPartsLimit);
    EXPECT_EQ(report.missingParts.first.front(), 2);
    EXPECT_EQ(report.missingParts.first.back(), 40);
    // Parts 31 to 43 of 3 bytes break the 10 bytes that most full parts share.
    // The last, part 45, would have to hold the 10 bytes that 44 full parts leave of 450.
    EXPECT_EQ(report.wrongSizeParts.first, (std::vector<int32_t>{31, 33, 35, 37, 39, 41, 43, 45}));
    EXPECT_EQ(report.wrongSizeParts.count, 8);
}

TEST_F(SetCheckTest, ARecordClaimingMoreThanAnySplitWritesIsInvalid)
{
    // 45 bytes that once claimed two thousand million parts.
    writeFile(infoName(base), flipHighBits(std::string(infoSignature) + ".2000000000.txt.2000000000"));
    // Each record is stored flipped, so only the parse bounds decide.
    EXPECT_EQ(checkPartSet(infoName(base)).recordCode, StatusInfoInvalid);
    writeFile(infoName(base), flipHighBits(std::string(infoSignature) + ".1.txt.314572801"));
    EXPECT_EQ(checkPartSet(infoName(base)).recordCode, StatusInfoInvalid);
    // 314572800 (300 MiB) is the largest size accepted; one byte more is invalid.
    writeFile(infoName(base), flipHighBits(std::string(infoSignature) + ".1.txt.314572800"));
    EXPECT_EQ(checkPartSet(infoName(base)).recordCode, StatusOk);
}

TEST_F(SetCheckTest, ABadNameOrRecordIsReportedWithItsCode)
{
    // The checks run in order. A ".txt" name is not a set file, and "report.qv" has no underscore
    // to cut at. A well-formed name with no info file is StatusInfoMissing, and an unreadable info
    // file is StatusInfoInvalid.
    EXPECT_EQ(checkPartSet(dir.path("report.txt")).recordCode, StatusNotMergeable);
    EXPECT_EQ(checkPartSet(dir.path("report.qv")).recordCode, StatusBadPartName);
    EXPECT_EQ(checkPartSet(partName(base, 1)).recordCode, StatusInfoMissing);
    writeFile(infoName(base), "garbage");
    EXPECT_EQ(checkPartSet(partName(base, 1)).recordCode, StatusInfoInvalid);
}

TEST_F(SetCheckTest, LooksWithoutWriting)
{
    makeReportSet();
    fs::remove(partName(base, 2));
    // Counts the directory's entries before and after, so any file the check created would show.
    const auto before = std::distance(fs::directory_iterator(dir.root()), fs::directory_iterator());
    checkPartSet(partName(base, 1));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.root()), fs::directory_iterator()), before);
    EXPECT_FALSE(fileExists(dir.path("report_merged.txt")));
}

}  // namespace
