#pragma once
#include "common/status_codes.h"
#include "engine/set_check.h"

#include <string>
#include <vector>

// One pass over a part set, the one walk that merge and verify share. It finds the set's
// files from any one of them, reads the info file and the list, opens each part once,
// notes which file it is and its size, reads its bytes once (hashing them when the list
// was read, and writing them into the merged file when there is one), and judges every
// file by the layout rule, the identities and the list. What it found is one SetReport:
// the front ends derive their outcome from it, and nothing reads a part again to explain
// one.
//
// With `outputFolder`, the pass is a merge: the merged file goes there (an empty folder
// places it beside the set), the job's progress and failed files go to JobState, and a
// stop request (JobState::stopRequested) ends the pass; the merged file made so far is
// then removed while its name still leads to it. The earlier merged file is removed only
// when the first part is about to be written, so a pass stopped before keeps it. Without
// `outputFolder` the pass writes nothing: a verify.
SetReport passOverSet(const std::string& setFilePath, const std::string* outputFolder);

// A file of the set (0 the info file) read from `path`, where it was rebuilt, instead of
// from its own name.
struct RebuiltFile {
    int32_t fileNumber = -1;
    std::string path;
};

// A check as checkPartSet's, with the files of `rebuilt` read from where they were rebuilt:
// whether they make the set whole.
SetReport checkPartSetWith(const std::string& setFilePath, const std::vector<RebuiltFile>& rebuilt);

// The code a merge ends with, from what its pass found.
StatusCode mergeOutcomeOf(const SetReport& report);

// The report of the last merge, kept for the front ends: written by the merge's worker
// before it ends the job, read once JobState::idle is true. A split empties it.
const SetReport& lastSetReport();
void keepSetReport(SetReport report);
