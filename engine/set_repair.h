#pragma once
#include "common/file_types.h"
#include "engine/set_check.h"

#include <cstdint>
#include <string>
#include <vector>

// The repair of a set in place from its recovery data: the damaged or missing files, as many
// as the recovery data can rebuild together, are rebuilt each under a temporary name in the
// set's folder and checked as a merge would check them (the recovery checksums, then their
// lines of the list in a pass over the set with them in their places); then each damaged
// file, when there is one, is renamed to NAME.1 (the next free number), so that nothing the
// user had is lost, and the rebuilt one takes its name. A failed rename undoes the renames
// made and removes the temporary files.
//
// When every file of the set matches the recovery data and the list's lines for some do
// not, the list is the damaged file: a new one is written from the files under a temporary
// name, the old one renamed to NAME_parts.sha256.1 (the next free number), and the new one
// renamed into its place; the set is then checked again, and the renames undone when it is
// not whole.

enum class RepairOutcome {
    Whole,          // nothing to repair
    Repaired,       // the set is whole now
    CannotRebuild,  // the recovery data cannot rebuild the damage; nothing was changed
    Failed,         // a step failed: `failedPath` and `problem` say which and why; nothing was changed
};

struct RepairResult {
    RepairOutcome outcome = RepairOutcome::Whole;
    SetReport report;                   // the set as the repair found it
    std::vector<int32_t> rebuiltFiles;  // each 0 the info file, 1 to partCount a part
    std::vector<std::string> keptAs;    // each rebuilt file's damaged one's new name; empty when it was missing
    // When the list was the damaged file: its new name; a new list took its place.
    std::string listKeptAs;
    std::string failedPath;
    FileProblem problem;
};

// `setFilePath` names any file of the set (a part, the info file).
RepairResult repairSet(const std::string& setFilePath);

// The temporary files a crash of a repair or a merge left beside the set's files, removed.
void removeLeftRebuilds(const std::string& baseName, int32_t partCount);
