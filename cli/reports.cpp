/*
 * Turns what split, merge, verify and repair found into the lines the user reads. Summaries go to
 * standard output through printf, and every complaint goes through printError, which puts the
 * quoted file name first. Verify and repair are handed their set report; the merge summary, the
 * merge warnings and the failed-file lines read lastSetReport() for the job that just ran. Verify,
 * repair and the failed-file lines print in one order: the list's lines, then the part lists, then
 * the recovery lines, then the verdict.
 */
#include "cli/reports.h"

#include "checks/list_lines.h"
#include "checks/status_outcomes.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "cli/units.h"
#include "common/job_state.h"
#include "common/name_text.h"
#include "common/platform.h"
#include "engine/part_set.h"
#include "engine/set_pass.h"
#include "engine/split_recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

// Every complaint passes through here, so each one starts with the quoted name of the file it is
// about.
void printError(const std::string& file, const std::string& message)
{
    printMessage(quotedName(file) + ": " + message);
}

namespace {

// The part numbers of one list, at most listedPartsLimit of them, then how many more.
// With `reasons`, each listed part that is there but cannot be read is named with why.
void printPartList(const std::string& file, const std::string& baseName, const PartList& parts,
                   const std::string& onePart, const std::string& moreParts, bool reasons)
{
    // parts.first and parts.problems are read at the same index, so problems must hold at least as
    // many entries as first. When `reasons` is set, a part's failure line comes before its number
    // line.
    for (std::size_t index = 0; index < parts.first.size(); ++index) {
        const FileProblem problem = parts.problems[index];
        // A part that is simply not there (a system failure with ENOENT) gets no reason line,
        // because "is missing" already says it. Any other failure is named under the part's own
        // file name.
        const bool absent = problem.failure == FailureSystem && problem.error == ENOENT;
        if (reasons && problem.failure != FailureNone && !absent)
            printError(partName(baseName, parts.first[index]), failureText(problem.failure, problem.error));
        printError(file, "part " + std::to_string(parts.first[index]) + " " + onePart);
    }
    // first holds only the listed numbers, while count holds all of them: with count 25 and 10
    // listed, one more line says "15 more parts are missing".
    const auto unlisted = parts.count - static_cast<int32_t>(parts.first.size());
    if (unlisted > 0)
        printError(file, std::to_string(unlisted) + " more parts " + moreParts);
}

// Only the missing list can carry reasons. Wrong-size, changed and repeated parts are told by
// number alone, and a changed info file gets a line of its own.
void printPartLists(const std::string& file, const SetReport& report, bool reasons)
{
    printPartList(file, report.baseName, report.missingParts, "is missing", "are missing", reasons);
    printPartList(file, report.baseName, report.wrongSizeParts, "has the wrong size", "have the wrong size", false);
    printPartList(file, report.baseName, report.changedParts, "differs from its checksum",
                  "differ from their checksums", false);
    printPartList(file, report.baseName, report.repeatedParts, "is the same file as another part",
                  "are the same file as other parts", false);
    if (report.infoChanged)
        printError(file, "the info file differs from its checksum");
}

// In the recovery verdict's numbering, file number 0 is the info file and every other number is a
// part.
std::string setFileOf(const SetReport& report, int32_t fileNumber)
{
    return fileNumber == 0 ? infoName(report.baseName) : partName(report.baseName, fileNumber);
}

}  // namespace

void printRecoveryLines(const SetReport& report)
{
    const RecoveryVerdict& recovery = report.recovery;
    // This comes before the early return, so a file left out of the recovery data is reported even
    // for a set with nothing to rebuild.
    if (!recovery.unusedName.empty())
        printError(recovery.unusedName, failureText(recovery.unusedProblem.failure, recovery.unusedProblem.error) +
                                            "; left out of the recovery data");
    // A set without recovery data is told of as it always was.
    if (recovery.damagedFiles == 0 || !recovery.found)
        return;
    // With 3 damaged files of which 2 can be rebuilt, this reads "3 files are damaged or missing;
    // the recovery data can rebuild 2 of them".
    const std::string damaged = std::to_string(recovery.damagedFiles);
    printError(recovery.indexName, damaged + (recovery.damagedFiles == 1 ? " file is" : " files are") +
                                       " damaged or missing; the recovery data can rebuild " +
                                       std::to_string(recovery.rebuildable.size()) + " of them");
    // Each rebuildable file gets one line. A file also found in `rejected` was rebuilt already but
    // its bytes did not match, so its line says so instead of giving the par2 command.
    for (const int32_t fileNumber : recovery.rebuildable) {
        const bool rejected =
            std::find(recovery.rejected.begin(), recovery.rejected.end(), fileNumber) != recovery.rejected.end();
        printError(setFileOf(report, fileNumber),
                   rejected ? "was rebuilt from the recovery data, but the rebuilt bytes are not as it was split"
                            : "can be rebuilt from the recovery data: par2 repair " + quotedName(recovery.indexName));
    }
}

namespace {

// What the set's list could not vouch for, in lines that name the list.
void printListLines(const SetReport& report)
{
    for (const std::string& line : listLinesOf(report, report.listName, quotedName))
        printMessage(line);
}

}  // namespace

void printFailedFiles(const std::string& file, int32_t code)
{
    // Only the first failure's path, reason and error number were kept; the count covers all of
    // them.
    const uint32_t failedFiles = jobState.failedFiles.load(std::memory_order_relaxed);
    if (failedFiles > 0)
        printError(jobState.failedPath,
                   failureText(static_cast<FileFailureReason>(jobState.failedReason.load(std::memory_order_relaxed)),
                               jobState.failedError.load(std::memory_order_relaxed)));
    // failedFiles includes the first file: 2 prints "1 more file", and 5 prints "4 more files".
    if (failedFiles == 2)
        printError(file, "1 more file could not be used");
    if (failedFiles > 2)
        printError(file, std::to_string(failedFiles - 1) + " more files could not be used");
    // The part lists here carry no reasons. The recovery lines follow for every code and print
    // nothing unless files are damaged and recovery data was found.
    if (code == StatusPartMissing || code == StatusSizeMismatch || code == StatusPartChanged) {
        printListLines(lastSetReport());
        printPartLists(file, lastSetReport(), false);
    }
    printRecoveryLines(lastSetReport());
}

namespace {

// The folder part of a path (the root's own name for a file at the root, "." for a bare
// name).
std::string folderOf(const std::string& path)
{
    // rfind takes the last separator, so with / as the separator "dir/sub/name" gives "dir/sub". A
    // separator at index 0 keeps just that one character, and a name with no separator gives ".".
    const std::string::size_type separator = path.rfind(pathSeparator);
    return separator == std::string::npos ? "." : path.substr(0, separator == 0 ? 1 : separator);
}

}  // namespace

void printRecoverySummary(const std::string& baseName, int slices)
{
    // Volumes are numbered 0 to slices - 1. With more than one, only the first and the last are
    // named, joined by "..".
    std::string volumes = quotedName(fileNameOf(recoveryVolumeName(baseName, 0, slices)));
    if (slices > 1)
        volumes += ".." + quotedName(fileNameOf(recoveryVolumeName(baseName, slices - 1, slices)));
    // The count of files said to be rebuildable is `slices` itself; 1 takes the singular wording.
    const std::string files =
        slices == 1 ? "any one lost or damaged file" : "any " + std::to_string(slices) + " lost or damaged files";
    std::printf("recovery data: %s and %s in %s (par2 repair %s rebuilds %s)\n",
                quotedName(fileNameOf(recoveryIndexName(baseName))).c_str(), volumes.c_str(),
                quotedName(folderOf(baseName)).c_str(), quotedName(recoveryIndexName(baseName)).c_str(), files.c_str());
}

void printSplitSummary(const std::string& baseName, uint64_t partsAsked, uint32_t partSize, uint64_t fileSize)
{
    // lastSize is what the earlier parts leave over: 3 parts of 4096 bytes for 10000 bytes leave
    // 10000 - 2 * 4096 = 1808. It equals partSize when the file fills its parts exactly.
    const auto partCount = static_cast<uint64_t>(partCountFor(static_cast<int64_t>(fileSize), partSize));
    const uint64_t lastSize = fileSize - partSize * (partCount - 1);
    std::string partText = binarySize(partSize);
    std::string lastText = binarySize(lastSize);
    // Sizes that differ by a few bytes round alike in binary units; bytes tell them apart.
    if (lastSize != partSize && lastText == partText) {
        // For parts of 1048580 bytes and a last part of 1048579, both would read "1.0 MiB", so
        // both are given in bytes.
        partText = std::to_string(partSize) + " bytes";
        lastText = std::to_string(lastSize) + " bytes";
    }
    std::string text = "wrote " + std::to_string(partCount) + (partCount == 1 ? " part of " : " parts of ") + partText;
    if (lastSize != partSize)
        text += " (the last " + lastText + ")";
    // Only the first and last part names are printed, joined by ".." when there is more than one
    // part; the info file and the checksum list follow, with the folder of baseName.
    text += " as " + quotedName(fileNameOf(partName(baseName, 1)));
    if (partCount > 1)
        text += ".." + quotedName(fileNameOf(partName(baseName, static_cast<int32_t>(partCount))));
    text += ", " + quotedName(fileNameOf(infoName(baseName))) + " and " +
            quotedName(fileNameOf(checksumListName(baseName))) + " in " + quotedName(folderOf(baseName));
    std::printf("%s\n", text.c_str());

    // No reason is printed when parts were given by size or when the count asked for was made. For
    // 5 parts asked of 12 bytes with parts of 3 bytes, 4 are made, and the line explains that 12 /
    // 5 rounded up is 3.
    if (partsAsked == 0 || partsAsked == partCount)
        return;
    const auto asked = static_cast<unsigned long long>(partsAsked);
    const auto made = static_cast<unsigned long long>(partCount);
    const auto size = static_cast<unsigned long long>(fileSize);
    std::printf(
        "asked for %llu parts; %llu were made, because parts of %u bytes (%llu / %llu, rounded up) "
        "cover the %llu bytes in %llu\n",
        asked, made, partSize, size, asked, size, made);
}

void warnOfLeftoverParts(const std::string& baseName, int32_t partCount)
{
    int32_t leftovers = 0;
    // The search climbs from the number after the last part and stops at the first name that
    // cannot be opened as a regular file, so a gap in the numbers ends it. Nothing found is
    // removed.
    for (int32_t partNumber = partCount + 1; sizeOfFileAt(partName(baseName, partNumber)) >= 0; ++partNumber) {
        // Only the first listedPartsLimit files are named; the rest are counted, and one line
        // gives how many there were beyond the limit.
        if (++leftovers <= static_cast<int32_t>(listedPartsLimit))
            printError(partName(baseName, partNumber), "left from an earlier split; not part of this set");
    }
    if (leftovers > static_cast<int32_t>(listedPartsLimit))
        printMessage(std::to_string(leftovers - static_cast<int32_t>(listedPartsLimit)) +
                     " more files of higher part numbers are left from an earlier split");
}

void printMergeSummary(const std::string& folder)
{
    const SetReport& report = lastSetReport();
    const InfoRecord& record = report.record;
    const std::string merged = placedIn(folder, mergedName(report.baseName, record.extension));
    // The first condition that holds picks the wording: every checksum checked, then a damaged
    // list the recovery data stood in for, then recovery data with no list, and otherwise sizes
    // alone.
    const char* checked = jobState.checksumsChecked.load(std::memory_order_relaxed) ? "every part matched its checksum"
                          : !report.recovery.damagedLines.empty()
                              ? "checked against the list and the recovery data (the list is damaged)"
                          : report.recovery.unlistedChecked ? "checked against the recovery data (no checksum list)"
                                                            : "only sizes were checked (no checksum list)";
    std::printf("merged %s (%d bytes); %s\n", quotedName(merged).c_str(), record.fileSize, checked);
    // Each file the merge rebuilt is then named by its file name only; number 0 is the info file.
    for (const int32_t fileNumber : report.recovery.rebuilt)
        std::printf("rebuilt %s from the recovery data\n",
                    quotedName(fileNameOf(setFileOf(report, fileNumber))).c_str());
}

void printMergeWarnings()
{
    printListLines(lastSetReport());
}

namespace {

// How the list counts in verify's last line.
std::string listWords(const SetReport& report)
{
    // A list that was read but does not cover the set adds changed parts and files without a line,
    // counting the info file when it has none. A read list that covers the set adds the changed
    // parts alone. With no list read, the wording tells an unreadable list from an absent one.
    if (report.listRead() && !report.listCoversSet())
        return ", " + std::to_string(report.changedParts.count) + " not matching their checksums, " +
               std::to_string(report.unlistedParts.count + (report.infoUnlisted ? 1 : 0)) +
               " files without a line in the list";
    if (report.listRead())
        return ", " + std::to_string(report.changedParts.count) + " not matching their checksums";
    if (report.listState == ListState::Unreadable)
        return "; sizes only, the set's checksum list cannot be read";
    return "; sizes only, the set has no checksum list";
}

}  // namespace

int reportRepair(const std::string& file, const RepairResult& result)
{
    const SetReport& report = result.report;
    // Each outcome returns from its own case. Only Failed breaks out, to the lines after the
    // switch, which name the failing file and then the set.
    switch (result.outcome) {
    case RepairOutcome::Whole:
        std::printf("The part set is whole: nothing to repair.\n");
        return exitSuccess;
    case RepairOutcome::Repaired:
        // A non-empty listKeptAs means the list was written anew and the damaged one kept. keptAs
        // is read at each index of rebuiltFiles, so it must be at least as long; an empty entry
        // means no damaged copy was kept.
        if (!result.listKeptAs.empty())
            std::printf("wrote %s anew from the files the recovery data proves; the damaged list is kept as %s\n",
                        quotedName(report.listName).c_str(), quotedName(result.listKeptAs).c_str());
        for (std::size_t index = 0; index < result.rebuiltFiles.size(); ++index) {
            const std::string& keptAs = result.keptAs[index];
            std::printf("rebuilt %s from the recovery data%s\n",
                        quotedName(setFileOf(report, result.rebuiltFiles[index])).c_str(),
                        keptAs.empty() ? "" : ("; the damaged file is kept as " + quotedName(keptAs)).c_str());
        }
        return exitSuccess;
    case RepairOutcome::CannotRebuild:
        printListLines(report);
        printPartLists(file, report, true);
        printRecoveryLines(report);
        // When recovery data exists but falls short, printRecoveryLines has already said how many
        // of the damaged files it can rebuild.
        if (!report.recovery.found)
            printError(file, "the set has no recovery data; nothing was changed");
        else
            printError(file, "the recovery data cannot rebuild what is missing; nothing was changed");
        return exitRefused;
    case RepairOutcome::Failed:
        break;
    }
    printError(result.failedPath, failureText(result.problem.failure, result.problem.error));
    printError(file, "the repair failed; nothing was changed");
    return exitRefused;
}

int reportVerify(const std::string& file, const SetReport& report)
{
    printListLines(report);
    printPartLists(file, report, true);
    printRecoveryLines(report);

    const InfoRecord& record = report.record;
    // A whole set still passes with spent recovery data; the warning comes before the verdict so
    // that the user learns the recovery data is of no use.
    if (report.whole() && report.recovery.spent)
        printError(report.recovery.indexName,
                   "its recovery data can rebuild 0 files: it is damaged, misses its volume or is of another set");
    if (report.whole()) {
        if (report.listRead())
            std::printf("The part set is whole: %d parts, %d bytes; every file matches its checksum.\n",
                        record.partCount, record.fileSize);
        else
            std::printf("The part set is whole: %d parts, %d bytes; sizes only, the set has no checksum list.\n",
                        record.partCount, record.fileSize);
        return exitSuccess;
    }
    // When the recovery data contradicts the list's lines, the verdict is left to repair. The
    // command is named, and the size and part counts below are not printed.
    if (!report.recovery.damagedLines.empty()) {
        printError(report.listName, "the set's files match the recovery data: quorvanteline-cli repair " +
                                        quotedName(file) + " keeps this list and writes a new one from them");
        return exitRefused;
    }
    // A size mismatch is reported only for a set that is not whole. The final line then counts
    // missing and wrong-size parts against record.partCount and ends with listWords.
    if (report.totalSize != record.fileSize)
        printError(file, "the parts hold " + std::to_string(report.totalSize) + " bytes; the original file had " +
                             std::to_string(record.fileSize));
    printError(file, "the part set is broken: " + std::to_string(report.missingParts.count) + " of " +
                         std::to_string(record.partCount) + " parts missing, " +
                         std::to_string(report.wrongSizeParts.count) + " of the wrong size" + listWords(report));
    return exitRefused;
}
