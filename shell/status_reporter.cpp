#include "checks/list_lines.h"
#include "checks/status_outcomes.h"
#include "common/job_state.h"
#include "common/records.h"
#include "engine/part_set.h"
#include "engine/set_pass.h"
#include "shell/shell.h"

#include <string>

uint32_t statusReporter(void* argument)
{
    auto* target = static_cast<ReporterTarget*>(argument);
    WindowHandle outcomeText = target->statusText;
    delete target;

    while (!jobState.idle.load(std::memory_order_acquire))
        sleepMilliseconds(100);
    const int32_t code = jobState.statusCode.load(std::memory_order_acquire);
    const StatusOutcome* outcome = findStatusOutcome(code);
    if (outcome == nullptr)
        return 0;
    // Under the outcome, what the set's list could not vouch for (a split leaves no report).
    const SetReport& report = lastSetReport();
    const std::string listLine = listLineOf(report, fileNameOf(report.listName));
    setControlText(outcomeText, listLine.empty() ? outcome->message : (outcome->message + ("\n" + listLine)).c_str());
    return 0;
}
