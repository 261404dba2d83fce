// The split checks at the longest names a set may have: the longest is the checksum
// list's; one of 259 characters can be chosen, one of 260 cannot, so that split is refused
// before anything is written.

#include "checks/split_checks.h"
#include "common/platform.h"
#include "engine/part_set.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct NameAtTheLimit {
    const char* name;
    std::size_t listLength;
    bool refused;
};

class NameAtTheLimitTest : public ::testing::TestWithParam<NameAtTheLimit> {
protected:
    TempDir dir;
};

TEST_P(NameAtTheLimitTest, IsJudgedByTheLongestNameOfTheSet)
{
    const NameAtTheLimit& limit = GetParam();
    const std::string folder = dir.path(std::string(150, 'd'));
    std::filesystem::create_directory(folder);
    // The list's name is the input's path without its extension, then "_parts.sha256".
    const std::size_t baseLength = limit.listLength - std::strlen("_parts.sha256");
    const std::string base = folder + pathSeparator + std::string(baseLength - folder.size() - 1, 'n');
    const std::string input = base + ".txt";
    writeFile(input, "0123456789");
    ASSERT_EQ(checksumListName(base).size(), limit.listLength);
    ASSERT_LT(mergedName(base, ".txt").size(), limit.listLength);

    const SplitPlan plan = planSplit(true, "2", input.c_str());
    if (limit.refused) {
        EXPECT_STREQ(plan.refusal, "The names of the parts would be too long; move or rename the file and try again.");
    } else {
        EXPECT_EQ(plan.refusal, nullptr) << plan.refusal;
        EXPECT_EQ(plan.partSize, 5u);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NameAtTheLimitTest,
                         ::testing::Values(NameAtTheLimit{"ListNameOf259", 259, false},
                                           NameAtTheLimit{"ListNameOf260", 260, true}),
                         [](const ::testing::TestParamInfo<NameAtTheLimit>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
