// The progress line's text: what it shows in how many columns, and what it drops first.

#include "cli/progress.h"
#include "cli/units.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row per room: `room` is the column count handed to progressText, `expected` the exact text
// it must give.
struct ProgressCase {
    int room;
    const char* expected;
};

class ProgressTextTest : public ::testing::TestWithParam<ProgressCase> {};

// 1 MiB of 3 MiB at 512 KiB a second: 4 seconds left.
TEST_P(ProgressTextTest, DropsTheTimeLeftThenTheRateThenTheBytes)
{
    const std::string text = progressText(1024 * 1024, 3 * 1024 * 1024, 512 * 1024, GetParam().room);
    EXPECT_EQ(text, GetParam().expected);
    EXPECT_LE(text.size(), static_cast<std::size_t>(GetParam().room));
}

// The full line is 42 columns: " 33%" takes 4, the bytes part 16 more (20), the rate 11 more (31),
// the time left 11 more (42), so each pair of rows keeps a part at its exact width and drops it
// one column below.
INSTANTIATE_TEST_SUITE_P(Rooms, ProgressTextTest,
                         ::testing::Values(ProgressCase{200, " 33%  1 MiB of 3 MiB  512 KiB/s  0:04 left"},
                                           ProgressCase{42, " 33%  1 MiB of 3 MiB  512 KiB/s  0:04 left"},
                                           ProgressCase{41, " 33%  1 MiB of 3 MiB  512 KiB/s"},
                                           ProgressCase{31, " 33%  1 MiB of 3 MiB  512 KiB/s"},
                                           ProgressCase{30, " 33%  1 MiB of 3 MiB"},
                                           ProgressCase{20, " 33%  1 MiB of 3 MiB"}, ProgressCase{19, " 33%"},
                                           ProgressCase{4, " 33%"}, ProgressCase{3, ""}));

// Each update covers at least what the one before it showed, within the room.
TEST(ProgressUpdate, AShorterTextLeavesNoneOfTheLongerOneOnScreen)
{
    const std::string longer = progressText(1024 * 1024, 3 * 1024 * 1024, 1536 * 1024, 200);
    const std::string shorter = progressText(1024 * 1024, 3 * 1024 * 1024, 96 * 1024, 200);
    ASSERT_LT(shorter.size(), longer.size());
    // `shown` carries the width the update before put on screen, 0 before the first.
    std::size_t shown = 0;
    for (const std::string& text : {longer, shorter, longer}) {
        const std::string update = progressUpdate(text, shown, 200);
        std::string expected = text;
        // Every update pads to the longer width: the first because it is that text, the shorter
        // one to blank the columns the longer left, the third to cover the shorter one.
        expected.resize(longer.size(), ' ');
        EXPECT_EQ(update.substr(1), expected);
        EXPECT_EQ(update.front(), '\r');
        EXPECT_GE(update.size() - 1, shown) << "narrower than the update before it";
        shown = update.size() - 1;
    }
    // With only 10 columns the update is cut, not padded.
    EXPECT_EQ(progressUpdate(longer, 0, 10).substr(1), longer.substr(0, 10)) << "never wider than the room";
}

TEST(ProgressText, ShowsNoRateOrTimeBeforeTheRateIsKnown)
{
    // A rate of 0 shows only the percentage and bytes; a total of 0 gives no text at all.
    EXPECT_EQ(progressText(0, 10, 0, 200), "  0%  0 bytes of 10 bytes");
    EXPECT_EQ(progressText(5, 0, 0, 200), "");
}

TEST(BinarySize, WholeUnitsWithoutDecimalsOthersWithOne)
{
    EXPECT_EQ(binarySize(1), "1 byte");
    EXPECT_EQ(binarySize(1023), "1023 bytes");
    EXPECT_EQ(binarySize(1024), "1 KiB");
    // 2500 / 1024 is about 2.44, shown with one decimal as 2.4.
    EXPECT_EQ(binarySize(2500), "2.4 KiB");
    EXPECT_EQ(binarySize(300 * 1024 * 1024), "300 MiB");
    EXPECT_EQ(binarySize(3ull * 1024 * 1024 * 1024 / 2), "1.5 GiB");
}

}  // namespace
