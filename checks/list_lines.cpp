/*
 * Builds what the front ends say of a set's checksum list: listLinesOf gives every line, with a
 * whole-list verdict standing alone, otherwise damaged lines followed by the files the list omits,
 * and listLineOf folds several lines into one. File number 0 stands for the info file, any other
 * for a part, and every name passes through the caller's `shown`.
 */
#include "checks/list_lines.h"

#include "engine/part_set.h"

namespace {

const char inCodePage[] = "names files in a Windows code page, not in UTF-8; those lines vouch for nothing here";

// The one line for a list that cannot be read or vouches for nothing; empty otherwise.
std::string wholeListLine(const SetReport& report, const std::string& list)
{
    // The first check that applies wins; a list never read, or one that covers the set, gets no
    // whole-list line.
    if (report.listState == ListState::Unreadable)
        return list + ": " + failureText(report.listProblem.failure, report.listProblem.error);
    if (!report.listRead() || report.listCoversSet())
        return {};
    if (report.listFormattedLines == 0)
        return list + ": holds no line in the sha256sum format";
    // This code-page wording applies only when no line vouches for a set file; a list partly in a
    // code page gets its own line in listLinesOf.
    if (report.listVouchesForNone() && report.listCodePageLines > 0)
        return list +
               ": names the set's files in a Windows code page, not in UTF-8; its lines vouch for none of them here";
    if (report.listVouchesForNone())
        return list + ": holds no line for any file of the set";
    return {};
}

std::string noLineFor(const std::string& list, const std::string& file, NameText shown)
{
    return list + ": holds no line for " + shown(fileNameOf(file));
}

// A line for each file whose line holds another digest while the file matches the
// recovery data: the list is the damaged file.
std::vector<std::string> damagedLinesOf(const SetReport& report, const std::string& list, NameText shown)
{
    std::vector<std::string> lines;
    for (const int32_t fileNumber : report.recovery.damagedLines) {
        const std::string file = fileNumber == 0 ? infoName(report.baseName) : partName(report.baseName, fileNumber);
        lines.push_back(list + ": its line for " + shown(fileNameOf(file)) + " is damaged; " +
                        (fileNumber == 0 ? "the info file" : "the part") + " matches the recovery data");
    }
    return lines;
}

}  // namespace

std::vector<std::string> listLinesOf(const SetReport& report, const std::string& listName, NameText shown)
{
    const std::string list = shown(listName);
    const std::string whole = wholeListLine(report, list);
    if (!whole.empty())
        return {whole};
    std::vector<std::string> lines = damagedLinesOf(report, list, shown);
    // Damaged lines stay even when the list covers the set.
    if (!report.listRead() || report.listCoversSet())
        return lines;
    if (report.listCodePageLines > 0)
        lines.push_back(list + ": " + inCodePage);
    for (const int32_t partNumber : report.unlistedParts.first)
        lines.push_back(noLineFor(list, partName(report.baseName, partNumber), shown));
    // With a count of 7 and three parts named, this reads "holds no line for 4 more parts".
    const auto unlisted = report.unlistedParts.count - static_cast<int32_t>(report.unlistedParts.first.size());
    if (unlisted > 0)
        lines.push_back(list + ": holds no line for " + std::to_string(unlisted) + " more parts");
    if (report.infoUnlisted)
        lines.push_back(noLineFor(list, infoName(report.baseName), shown));
    return lines;
}

std::string listLineOf(const SetReport& report, const std::string& listName, NameText shown)
{
    const std::vector<std::string> lines = listLinesOf(report, listName, shown);
    // Several lines are summed up: more than one damaged line gives the damaged count, otherwise
    // the omitted files are counted, so five unlisted parts and an unlisted info file read "holds
    // no line for 6 files of the set".
    if (lines.size() <= 1)
        return lines.empty() ? std::string() : lines.front();
    const std::size_t damaged = report.recovery.damagedLines.size();
    if (damaged > 1)
        return shown(listName) + ": its lines for " + std::to_string(damaged) +
               " files of the set are damaged; the files match the recovery data";
    const int32_t files = report.unlistedParts.count + (report.infoUnlisted ? 1 : 0);
    const std::string line = shown(listName) + ": holds no line for " + std::to_string(files) + " files of the set";
    return report.listCodePageLines > 0 ? line + "; it " + inCodePage : line;
}
