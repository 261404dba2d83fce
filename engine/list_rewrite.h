#pragma once
#include "common/file_types.h"

#include <cstdint>
#include <string>

// A new checksum list for a set whose files were proven by its recovery data while its list
// was not (RecoveryVerdict::damagedLines): written as the split writes a list, one line per
// part in order and then one for the info file, each digest made from the file as it is.

// The temporary name a new list is written under beside the set: never a set's name, and
// removed by removeLeftRebuilds (engine/set_repair.h) when a crash left it.
std::string newListName(const std::string& baseName);

// Writes the list of the set `baseName` with `partCount` parts at `path`, a new file (a
// name that is taken by anything fails). False, with `failedPath` and `problem` saying
// which file and why, when a file of the set cannot be read or the list cannot be written;
// nothing is then left at `path`.
bool writeListOfSet(const std::string& baseName, int32_t partCount, const std::string& path, std::string& failedPath,
                    FileProblem& problem);
