#include "checks/heal_lines.h"
#include "checks/list_lines.h"
#include "checks/status_outcomes.h"
#include "common/job_state.h"
#include "common/name_text.h"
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
    // Under the outcome, what the set's list could not vouch for, then the files rebuilt or
    // missing or damaged (a split leaves no report).
    const SetReport& report = lastSetReport();
    std::string text = outcome->message;
    for (const std::string& line :
         {listLineOf(report, fileNameOf(report.listName), windowName), healLineOf(report, windowName)}) {
        if (!line.empty())
            text += "\n" + line;
    }
    setControlText(outcomeText, text.c_str());
    return 0;
}
