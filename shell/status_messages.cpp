/*
 * Looks up a status code's outcome message; nullptr when no outcome matches.
 */
#include "shell/status_messages.h"

#include "common/status_outcomes.h"

const char* statusMessage(int32_t statusCode)
{
    const StatusOutcome* outcome = findStatusOutcome(statusCode);
    return outcome != nullptr ? outcome->message : nullptr;
}
