/*
 * Turns a set's report into one status line for a window: the files rebuilt, or else the missing
 * or damaged ones, naming at most namedFilesLimit of them and counting the rest.
 */
#include "checks/heal_lines.h"

#include "engine/part_set.h"
#include "engine/set_heal.h"

#include <cstddef>
#include <vector>

namespace {

// How many files a status line names; the rest are counted.
constexpr std::size_t namedFilesLimit = 3;

std::string setFileNameOf(const SetReport& report, int32_t fileNumber, NameText shown)
{
    return shown(fileNameOf(fileNumber == 0 ? infoName(report.baseName) : partName(report.baseName, fileNumber)));
}

// "A, B, C and N more" of the files, by name.
std::string namesOf(const SetReport& report, const std::vector<int32_t>& files, int32_t total, NameText shown)
{
    std::string text;
    for (std::size_t index = 0; index < files.size() && index < namedFilesLimit; ++index)
        text += (index == 0 ? "" : ", ") + setFileNameOf(report, files[index], shown);
    // With five files and a total of 5, three names are followed by "and 2 more"; the total can
    // exceed the vector when the verdict counts more damaged files than it lists.
    const int32_t unnamed = total - static_cast<int32_t>(std::min(files.size(), namedFilesLimit));
    if (unnamed > 0)
        text += " and " + std::to_string(unnamed) + " more";
    return text;
}

}  // namespace

std::string healLineOf(const SetReport& report, NameText shown)
{
    const RecoveryVerdict& recovery = report.recovery;
    // Once any file was rebuilt, damaged files are not reported at all.
    if (!recovery.rebuilt.empty())
        return "Rebuilt from the recovery data: " +
               namesOf(report, recovery.rebuilt, static_cast<int32_t>(recovery.rebuilt.size()), shown);
    const std::vector<int32_t> damaged = damagedFilesOf(report);
    if (damaged.empty() || report.baseName.empty())
        return {};
    const int32_t total = recovery.damagedFiles > 0 ? recovery.damagedFiles : static_cast<int32_t>(damaged.size());
    return "Missing or damaged: " + namesOf(report, damaged, total, shown);
}
