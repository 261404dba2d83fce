// What the front ends say of a set's list, from a report as the set's pass leaves it: the
// list named, never the parts it cannot vouch for, its names written as each front end
// writes names (quoted on the terminal, shown with '?' for a control in a window), and a
// list whose names are in a Windows code page said to be so.

#include "checks/list_lines.h"
#include "common/file_failure.h"
#include "common/name_text.h"
#include "engine/part_set.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

// A set of 3 parts whose name holds a line break, so that every name in a line shows how
// it was written.
const std::string baseName = "new\nline";

SetReport readList(int32_t formattedLines, int32_t codePageLines, std::vector<int32_t> unlisted, bool infoUnlisted)
{
    SetReport report;
    report.baseName = baseName;
    report.record.partCount = 3;
    report.listState = ListState::Read;
    report.listFormattedLines = formattedLines;
    report.listCodePageLines = codePageLines;
    for (const int32_t partNumber : unlisted)
        report.unlistedParts.add(partNumber);
    report.infoUnlisted = infoUnlisted;
    return report;
}

// A list with a line for every file, whose lines for `files` (0 the info file) hold other
// digests than the files, which match the recovery data.
SetReport damagedLines(std::vector<int32_t> files)
{
    SetReport report = readList(4, 0, {}, false);
    report.recovery.damagedLines = std::move(files);
    return report;
}

struct ListRow {
    const char* why;
    SetReport report;
    // Each "{L}" stands for the list's name, "{2}" and "{I}" for part 2's and the info
    // file's, as the front end writes them, "{EACCES}" for the system's words for EACCES.
    std::vector<std::string> lines;
    std::string oneLine;
};

void PrintTo(const ListRow& row, std::ostream* out)
{
    *out << row.why;
}

SetReport unreadable()
{
    SetReport report;
    report.baseName = baseName;
    report.listState = ListState::Unreadable;
    report.listProblem = {FailureSystem, EACCES};
    return report;
}

const std::string codePageNone =
    "{L}: names the set's files in a Windows code page, not in UTF-8; its lines vouch for none of them here";
const std::string codePageSome = "names files in a Windows code page, not in UTF-8; those lines vouch for nothing here";

const ListRow listRows[] = {
    {"no list", SetReport{}, {}, ""},
    {"a list with a line for every file", readList(4, 0, {}, false), {}, ""},
    {"code-page lines beside a line for every file", readList(6, 2, {}, false), {}, ""},
    {"a list that cannot be read", unreadable(), {"{L}: {EACCES}"}, "{L}: {EACCES}"},
    {"no line in the format",
     readList(0, 0, {1, 2, 3}, true),
     {"{L}: holds no line in the sha256sum format"},
     "{L}: holds no line in the sha256sum format"},
    {"another set's lines alone",
     readList(2, 0, {1, 2, 3}, true),
     {"{L}: holds no line for any file of the set"},
     "{L}: holds no line for any file of the set"},
    {"the set's names in a code page", readList(4, 4, {1, 2, 3}, true), {codePageNone}, codePageNone},
    {"no line for one part", readList(3, 0, {2}, false), {"{L}: holds no line for {2}"}, "{L}: holds no line for {2}"},
    {"no line for a part and the info file",
     readList(2, 0, {2}, true),
     {"{L}: holds no line for {2}", "{L}: holds no line for {I}"},
     "{L}: holds no line for 2 files of the set"},
    {"some names in a code page",
     readList(4, 2, {2}, true),
     {"{L}: " + codePageSome, "{L}: holds no line for {2}", "{L}: holds no line for {I}"},
     "{L}: holds no line for 2 files of the set; it " + codePageSome},
    {"a damaged line for a part",
     damagedLines({2}),
     {"{L}: its line for {2} is damaged; the part matches the recovery data"},
     "{L}: its line for {2} is damaged; the part matches the recovery data"},
    {"damaged lines for the info file and a part",
     damagedLines({0, 2}),
     {"{L}: its line for {I} is damaged; the info file matches the recovery data",
      "{L}: its line for {2} is damaged; the part matches the recovery data"},
     "{L}: its lines for 2 files of the set are damaged; the files match the recovery data"},
};

// `text` with the stand-ins of ListRow replaced by the names as `shown` writes them.
std::string withNames(std::string text, NameText shown)
{
    const std::string names[][2] = {{"{L}", shown(checksumListName(baseName))},
                                    {"{2}", shown(partName(baseName, 2))},
                                    {"{I}", shown(infoName(baseName))},
                                    {"{EACCES}", failureText(FailureSystem, EACCES)}};
    for (const auto& name : names) {
        for (std::string::size_type at; (at = text.find(name[0])) != std::string::npos;)
            text.replace(at, name[0].size(), name[1]);
    }
    return text;
}

class ListLinesTest : public ::testing::TestWithParam<ListRow> {};

TEST_P(ListLinesTest, NameTheListAsEachFrontEndWritesNames)
{
    for (const NameText shown : {&quotedName, &windowName}) {
        std::vector<std::string> expected;
        for (const std::string& line : GetParam().lines)
            expected.push_back(withNames(line, shown));
        const SetReport& report = GetParam().report;
        EXPECT_EQ(listLinesOf(report, checksumListName(baseName), shown), expected);
        EXPECT_EQ(listLineOf(report, checksumListName(baseName), shown), withNames(GetParam().oneLine, shown));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ListLinesTest, ::testing::ValuesIn(listRows));

TEST(ListLines, WriteNamesQuotedOnTheTerminalAndWithoutControlsInAWindow)
{
    const SetReport report = readList(3, 0, {2}, false);
    EXPECT_EQ(listLinesOf(report, checksumListName(baseName), quotedName),
              std::vector<std::string>{"'new'$'\\n''line_parts.sha256': holds no line for 'new'$'\\n''line_part2.qv'"});
    EXPECT_EQ(listLineOf(report, checksumListName(baseName), windowName),
              "new?line_parts.sha256: holds no line for new?line_part2.qv");
}

}  // namespace
