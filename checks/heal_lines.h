#pragma once
#include "checks/list_lines.h"
#include "engine/set_check.h"

#include <string>

// What a window says under a merge's outcome about the set's files, from the report of its
// pass: after a success, the files it rebuilt from the recovery data; after a failure, the
// files that are missing or damaged (the first few by name, then how many more), so that the
// user need not guess which, every name written by `shown`. Empty when there is nothing to
// name.
std::string healLineOf(const SetReport& report, NameText shown);
