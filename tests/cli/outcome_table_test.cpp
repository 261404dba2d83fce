// The table of job outcomes against the status codes, the window's message lookup and the
// command line's exit statuses and help.

#include "checks/status_outcomes.h"
#include "cli/exit_status.h"
#include "cli/help.h"
#include "common/status_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The help's line for an exit status: the number, two spaces, the meaning.
std::string exitStatusLine(int status, const char* meaning)
{
    std::string line = " ";
    line += std::to_string(status);
    line += "  ";
    line += meaning;
    return line + "\n";
}

}  // namespace

TEST(OutcomeTable, HasOneRowForEveryStatusCodeInOrder)
{
    const auto rows = statusOutcomes();
    ASSERT_EQ(rows.size(), static_cast<size_t>(lastStatusCode - StatusOk + 1));
    for (int32_t code = StatusOk; code <= lastStatusCode; ++code) {
        const StatusOutcome& row = rows[code - StatusOk];
        SCOPED_TRACE(code);
        EXPECT_EQ(row.code, code);
        EXPECT_EQ(findStatusOutcome(code), &row);
        EXPECT_EQ(std::string(row.name).rfind("Status", 0), 0u) << row.name;
        ASSERT_NE(row.message, nullptr);
        EXPECT_GT(std::string(row.message).size(), 10u);
        ASSERT_NE(row.meaning, nullptr);
        EXPECT_FALSE(std::string(row.meaning).empty());
    }
}

TEST(OutcomeTable, ValuesThatAreNoStatusCodeHaveNoRow)
{
    for (const int32_t value : {0, -1, static_cast<int32_t>(StatusOk - 1), lastStatusCode + 1}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(findStatusOutcome(value), nullptr);
    }
}

TEST(OutcomeTable, NamesAndMessagesAreDistinct)
{
    std::set<std::string> names, messages;
    for (const StatusOutcome& row : statusOutcomes()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_TRUE(messages.insert(row.message).second) << row.message;
    }
}

// Success is 0; every other outcome and every status of the command line's own has an exit
// status of its own, below the 126 and up that shells keep for themselves.
TEST(OutcomeTable, ExitStatusesAreDistinctFromEachOtherAndFromTheCommandLinesOwn)
{
    EXPECT_EQ(findStatusOutcome(StatusOk)->exitStatus, exitSuccess);
    std::set<int> seen;
    for (const StatusOutcome& row : statusOutcomes()) {
        EXPECT_TRUE(seen.insert(row.exitStatus).second) << row.name << " exits " << row.exitStatus;
        EXPECT_TRUE(row.code == StatusOk || row.exitStatus != exitSuccess) << row.name;
    }
    for (const ExitStatusMeaning& own : commandLineExitStatuses)
        EXPECT_TRUE(seen.insert(own.status).second) << "the command line's own status " << own.status;
    for (const int status : seen) {
        EXPECT_GE(status, 0);
        EXPECT_LT(status, 126);
    }
}

TEST(CommandLineHelp, ListsEveryExitStatusWithItsMeaning)
{
    const std::string help = helpText();
    for (const StatusOutcome& row : statusOutcomes())
        EXPECT_NE(help.find(exitStatusLine(row.exitStatus, row.meaning)), std::string::npos) << row.name;
    for (const ExitStatusMeaning& own : commandLineExitStatuses)
        EXPECT_NE(help.find(exitStatusLine(own.status, own.meaning)), std::string::npos) << own.status;
}
