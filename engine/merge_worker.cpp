/*
 * Runs a merge job: copies what it needs from the request before releasing it, passes over the
 * set, keeps the report, marks checksums checked only for an Ok result whose list covers the set
 * and has no damaged lines, and ends the job.
 */
#include "common/job_state.h"
#include "common/records.h"
#include "engine/set_pass.h"
#include "engine/worker_steps.h"
#include "engine/workers.h"

#include <string>

uint32_t mergeWorker(void* argument)
{
    beginMergeJob();
    auto* request = static_cast<MergeRequest*>(argument);
    const std::string path = request->path;
    const std::string outputFolder = request->outputFolder;
    releaseMergeRequest(request);

    keepSetReport(passOverSet(path, &outputFolder));
    const StatusCode code = mergeOutcomeOf(lastSetReport());
    if (code == StatusOk && lastSetReport().listCoversSet() && lastSetReport().recovery.damagedLines.empty())
        jobState.checksumsChecked.store(true, std::memory_order_relaxed);
    endJob(code);
    return 0;
}
