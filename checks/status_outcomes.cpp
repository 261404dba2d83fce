/*
 * Keeps a fixed table that maps each job status code to the window's message, the command line's
 * exit status and a few words of meaning; statusOutcomes hands out the whole table and
 * findStatusOutcome picks a row by code. Each exit status here equals the row's position, from 0
 * for StatusOk to 13.
 */
#include "checks/status_outcomes.h"

#include "common/status_codes.h"

namespace {

// A row's code followed by its name: the name is the enumerator's own, spelt once.
#define CODE_AND_NAME(code) code, #code

// Each row's code and name come from one spelling via CODE_AND_NAME, which expands to the
// enumerator and its text; the last row spells both out and gives the same pair.
const StatusOutcome outcomeTable[] = {
    {CODE_AND_NAME(StatusOk), "The operation was successful.", 0,
     "success: the job succeeded, or verify found the set whole"},
    {CODE_AND_NAME(StatusInputMissing), "The File was not found; operation unsuccessful.", 1,
     "the file to split is missing, unreadable or not a regular file"},
    {CODE_AND_NAME(StatusPartNotCreated),
     "One or more output files could not be created. The operation might not be fully successful.", 2,
     "a part file could not be created"},
    {CODE_AND_NAME(StatusInfoNotCreated),
     "Part0.qvo file, which contains the information, could not be created. Please Try again.", 3,
     "the info file could not be created"},
    {CODE_AND_NAME(StatusInfoMissing),
     "Part0.qvo file, which contains the information, could not be found. operation failed.", 4,
     "the info file of the set could not be opened"},
    {CODE_AND_NAME(StatusNotMergeable),
     "The file selected is not valid for merging; please choose files with extensions 'qv' and 'qvo' only", 5,
     "the file to merge is not a .qv or .qvo file"},
    {CODE_AND_NAME(StatusBadPartName), "The name of the file selected is not valid for merging.", 6,
     "the name of the file to merge holds no '_'"},
    {CODE_AND_NAME(StatusPartMissing),
     "One or more input files couldn't be found. The operation might not be fully successful.", 7,
     "a part of the set or its checksum list could not be used"},
    {CODE_AND_NAME(StatusInfoInvalid), "part0.qvo does not contain valid information; operation failed.", 8,
     "the info file is not valid"},
    {CODE_AND_NAME(StatusNoSpace),
     "There is not enough free space available for this action in the selected drive. Please free some space and "
     "try again",
     9, "not enough free space"},
    {CODE_AND_NAME(StatusMergedNotWritten), "The merged file could not be written; operation unsuccessful.", 10,
     "the merged file could not be written"},
    {CODE_AND_NAME(StatusSizeMismatch),
     "The merged file does not have the size of the original file; the parts may be damaged.", 11,
     "the merged file's length changed while it was written"},
    {CODE_AND_NAME(StatusInputChanged),
     "The selected file changed after it was checked; nothing was written. Please try again.", 12,
     "the file to split changed after it was checked"},
    {StatusPartChanged, "StatusPartChanged",
     "A part of the set is not as it was split; the merged file is not the original.", 13,
     "a part of the set is not as it was split"},
};

#undef CODE_AND_NAME

}  // namespace

std::span<const StatusOutcome> statusOutcomes()
{
    // The span refers to the array in place, so its rows live for the whole program and need no
    // copy.
    return outcomeTable;
}

const StatusOutcome* findStatusOutcome(int32_t code)
{
    // A linear scan that stops at the first row with the code; a code in no row falls through to
    // nullptr, so callers must check before reading the message.
    for (const StatusOutcome& outcome : outcomeTable) {
        if (outcome.code == code)
            return &outcome;
    }
    return nullptr;
}
