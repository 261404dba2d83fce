#pragma once
#include "engine/set_check.h"
#include "engine/set_repair.h"

#include <cstdint>
#include <string>

// What the command line says of a job and of a set: every line names its file, and every
// line about a set comes from the report of its one pass (engine/set_pass.h).

// Writes "quorvanteline-cli: FILE: MESSAGE" on standard error, FILE quoted as GNU tools
// quote a file name (common/name_text.h): '' for an empty one, 'my file.txt', ...
void printError(const std::string& file, const std::string& message);

// The files the finished job could not use: the first it recorded, with its reason, and
// how many more there were. A merge whose set is not whole names what its pass found, as
// verify does.
void printFailedFiles(const std::string& file, int32_t code);

// "wrote N parts of S (the last L) as NAME_part1.qv..NAME_partN.qv, NAME_part0.qvo and
// NAME_parts.sha256 in DIR", each name quoted, and, when fewer parts came out than were
// asked for (`partsAsked`, 0 when the parts were given by size), why.
void printSplitSummary(const std::string& baseName, uint64_t partsAsked, uint32_t partSize, uint64_t fileSize);

// "recovery data: NAME_parts.par2 and NAME_parts.vol0+1.par2 (...)" after a split with
// `slices` recovery slices (their volumes named first to last when more than one).
void printRecoverySummary(const std::string& baseName, int slices);

// Warns of the files at the set's names above its last part, left by an earlier split
// into more parts: they are the user's, so they stay, but they are not of this set.
void warnOfLeftoverParts(const std::string& baseName, int32_t partCount);

// "merged NAME (S bytes); ..." for the set of the merge that has just succeeded, in the
// -C folder when one was given, the name quoted.
void printMergeSummary(const std::string& folder);

// What the merge that has just succeeded found wrong with the set's list, when anything
// (a list whose lines the recovery data contradicts); printed with --quiet too.
void printMergeWarnings();

// What the set's recovery data can do for a set that is not whole: how many files are
// damaged or missing and how many it can rebuild, each of those with the command that
// rebuilds it. Nothing for a set without recovery data, or whose recovery was not judged.
void printRecoveryLines(const SetReport& report);

// What repair did, or why it could not; returns the exit status.
int reportRepair(const std::string& file, const RepairResult& result);

// What verify found of the set of `file`, whose record is sound: its list's and its parts'
// lines and the verdict. Returns the exit status.
int reportVerify(const std::string& file, const SetReport& report);
