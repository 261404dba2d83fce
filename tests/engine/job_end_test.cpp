// The order of a worker's last two stores, which the status reporter relies on: the final
// code is stored while `idle` is still false, so whoever sees `idle` true reads that code.
// The hook between the two stores makes a swapped order fail every time, not by chance.

#include "common/job_state.h"
#include "engine/part_set.h"
#include "engine/worker_steps.h"
#include "worker_fixture.h"

#include <atomic>

namespace {

// What the hook saw between endJob's stores.
std::atomic<bool> idleBetweenStores{true};
std::atomic<int32_t> codeBetweenStores{0};

void lookBetweenStores()
{
    idleBetweenStores = jobState.idle.load();
    codeBetweenStores = jobState.statusCode.load();
}

struct JobEnd {
    const char* name;
    bool merge;
    const char* file;  // the input of the split or the file the merge starts from
    StatusCode expected;
};

class JobEndTest : public WorkerTest, public ::testing::WithParamInterface<JobEnd> {
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        makeReportSet();
        afterFinalCodeStored = lookBetweenStores;
    }
    void TearDown() override { afterFinalCodeStored = nullptr; }
};

TEST_P(JobEndTest, StoresTheFinalCodeBeforeIdle)
{
    const JobEnd& end = GetParam();
    const std::string file = dir.path(end.file);
    codeBetweenStores = 0;
    const int32_t code = end.merge ? merge(file) : split(file, 4);
    EXPECT_EQ(code, end.expected);
    EXPECT_FALSE(idleBetweenStores.load()) << "idle was true before the final code was stored";
    EXPECT_EQ(codeBetweenStores.load(), end.expected);
}

INSTANTIATE_TEST_SUITE_P(Workers, JobEndTest,
                         ::testing::Values(JobEnd{"SplitThatSucceeds", false, "report.txt", StatusOk},
                                           JobEnd{"SplitThatFails", false, "absent.txt", StatusInputMissing},
                                           JobEnd{"MergeThatSucceeds", true, "report_part1.qv", StatusOk},
                                           JobEnd{"MergeThatFails", true, "report.txt", StatusNotMergeable}),
                         [](const ::testing::TestParamInfo<JobEnd>& info) { return std::string(info.param.name); });

}  // namespace
