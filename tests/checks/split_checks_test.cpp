// The split checks at the longest names a set may have: a merged name of 259 characters
// can be chosen, one of 260 cannot, so that split is refused before anything is written.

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
    std::size_t mergedLength;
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
    // The merged name is the input's path with "_merged" before the extension.
    const std::size_t inputLength = limit.mergedLength - std::strlen("_merged");
    const std::string input = folder + pathSeparator + std::string(inputLength - folder.size() - 1 - 4, 'n') + ".txt";
    writeFile(input, "0123456789");
    ASSERT_EQ(mergedName(input.substr(0, input.size() - 4), ".txt").size(), limit.mergedLength);

    const SplitPlan plan = planSplit(true, "2", input.c_str());
    if (limit.refused) {
        EXPECT_STREQ(plan.refusal, "The names of the parts would be too long; move or rename the file and try again.");
    } else {
        EXPECT_EQ(plan.refusal, nullptr) << plan.refusal;
        EXPECT_EQ(plan.partSize, 5u);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NameAtTheLimitTest,
                         ::testing::Values(NameAtTheLimit{"MergedNameOf259", 259, false},
                                           NameAtTheLimit{"MergedNameOf260", 260, true}),
                         [](const ::testing::TestParamInfo<NameAtTheLimit>& info) { return std::string(info.param.name); });

}  // namespace
