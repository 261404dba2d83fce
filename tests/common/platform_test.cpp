/*
 * Checks the portable platform helpers on whatever system runs the tests: freeBytesOf on a fresh
 * temporary directory and on an unreachable path, volumeRootOf for each separator style, and
 * absolutePath on a relative name.
 */
#include "common/platform.h"
#include "common/system_file_calls.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

TEST(FreeSpace, TheVolumeOfAWritableDirectoryHasRoom)
{
    TempDir dir;
    const std::string file = dir.path("file.bin");
    uint64_t freeBytes = 0;
    ASSERT_TRUE(freeBytesOf(volumeRootOf(file), freeBytes));
    EXPECT_GT(freeBytes, 0u);
}

TEST(FreeSpace, AVolumeThatCannotBeReachedIsNotMeasured)
{
    TempDir dir;
    uint64_t freeBytes = 0;
    // The path lies two levels below a folder that does not exist, so measuring it must fail
    // rather than return a size.
    const std::string unreachable = dir.path("no-such-dir") + pathSeparator + "deeper" + pathSeparator;
    EXPECT_FALSE(freeBytesOf(unreachable, freeBytes));
}

TEST(VolumeRoot, IsWhereTheFilesAreWritten)
{
    if (pathSeparator == '\\') {
        EXPECT_EQ(volumeRootOf("D:\\data\\song.mp3"), "D:\\");
        EXPECT_EQ(volumeRootOf("\\\\server\\share\\report_part1.qv"), "\\");
    } else {
        EXPECT_EQ(volumeRootOf("/mnt/data/song.mp3"), "/mnt/data/");
        EXPECT_EQ(volumeRootOf("song.mp3"), ".");
    }
}

TEST(AbsolutePath, AnchorsARelativePathInTheCurrentDirectory)
{
    std::string absolute;
    ASSERT_TRUE(absolutePath("report.txt", absolute));
    EXPECT_GT(absolute.size(), std::string("report.txt").size());
    // The last 11 characters are one separator plus the 10 of "report.txt".
    EXPECT_EQ(absolute.substr(absolute.size() - 11), std::string(1, pathSeparator) + "report.txt");
}

}  // namespace
