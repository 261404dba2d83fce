/*
 * Runs the split and merge workers on a thread of their own and returns the status code left in
 * the shared job state; the start ticket is taken before launch and awaited before the join, after
 * which the state must read idle.
 */
#include "worker_fixture.h"

#include "common/job_state.h"
#include "common/records.h"
#include "common/status_codes.h"
#include "engine/workers.h"
#include "fake_free_space.h"

#include <thread>

namespace {
int32_t runWorker(uint32_t (*worker)(void*), void* argument)
{
    const uint32_t ticket = jobStartTicket();
    std::thread job(worker, argument);
    awaitJobStarted(ticket);
    job.join();
    EXPECT_TRUE(jobState.idle.load());
    return jobState.statusCode.load();
}
}  // namespace

void WorkerTest::SetUp()
{
    fakeVolume = FakeVolume{true, uint64_t{1} << 40, ""};
}

int32_t WorkerTest::split(const std::string& input, uint32_t partSize, int64_t checkedSize,
                          const std::string& outputFolder)
{
    return runWorker(splitWorker, makeSplitRequest(partSize, input.c_str(), checkedSize, outputFolder.c_str()));
}

int32_t WorkerTest::merge(const std::string& setFile, const std::string& outputFolder)
{
    return runWorker(mergeWorker, makeMergeRequest(setFile.c_str(), outputFolder.c_str()));
}

std::string WorkerTest::makeReportSet()
{
    const std::string input = dir.path("report.txt");
    writeFile(input, "0123456789");
    // Ten bytes in parts of 4 give parts of 4, 4 and 2; the input's path is returned, not the info
    // file's.
    EXPECT_EQ(split(input, 4), StatusOk);
    return input;
}
