#include "checks/list_lines.h"

#include "engine/part_set.h"

namespace {

// The one line for a list that cannot be read or vouches for nothing; empty otherwise.
std::string wholeListLine(const SetReport& report, const std::string& listName)
{
    if (report.listState == ListState::Unreadable)
        return listName + ": " + failureText(report.listProblem.failure, report.listProblem.error);
    if (!report.listRead() || report.listCoversSet())
        return {};
    if (report.listFormattedLines == 0)
        return listName + ": holds no line in the sha256sum format";
    if (report.listVouchesForNone())
        return listName + ": holds no line for any file of the set";
    return {};
}

std::string noLineFor(const std::string& listName, const std::string& file)
{
    return listName + ": holds no line for " + fileNameOf(file);
}

}  // namespace

std::vector<std::string> listLinesOf(const SetReport& report, const std::string& listName)
{
    const std::string whole = wholeListLine(report, listName);
    if (!whole.empty())
        return {whole};
    std::vector<std::string> lines;
    if (!report.listRead())
        return lines;
    for (const int32_t partNumber : report.unlistedParts.first)
        lines.push_back(noLineFor(listName, partName(report.baseName, partNumber)));
    const auto unlisted = report.unlistedParts.count - static_cast<int32_t>(report.unlistedParts.first.size());
    if (unlisted > 0)
        lines.push_back(listName + ": holds no line for " + std::to_string(unlisted) + " more parts");
    if (report.infoUnlisted)
        lines.push_back(noLineFor(listName, infoName(report.baseName)));
    return lines;
}

std::string listLineOf(const SetReport& report, const std::string& listName)
{
    const std::vector<std::string> lines = listLinesOf(report, listName);
    if (lines.size() <= 1)
        return lines.empty() ? std::string() : lines.front();
    const int32_t files = report.unlistedParts.count + (report.infoUnlisted ? 1 : 0);
    return listName + ": holds no line for " + std::to_string(files) + " files of the set";
}
