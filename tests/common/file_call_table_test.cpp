// The table of file calls against what common/system_file_calls.h declares, and the
// file-call double against every row of the table: a call that is declared but not in the
// table, or a row that the double cannot make fail, fails here.

#include "common/system_file_calls.h"
#include "faulty_file_calls.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <tuple>

namespace {

// The names of everything the header declares at its outer level: the rows (extern
// variables) and any plain function, which would be a call outside the table.
std::set<std::string> callsDeclaredInHeader()
{
    std::ifstream header(QV_SOURCE_DIR "/common/system_file_calls.h");
    EXPECT_TRUE(header.good()) << "the header cannot be read";
    const std::regex externDeclaration(R"(^extern\s.*\b(\w+)\s*;\s*$)");
    const std::regex functionDeclaration(R"(^[A-Za-z_][\w:<>,&*\s]*[\s*&](\w+)\s*\([^;{]*\)\s*;\s*$)");
    std::set<std::string> names;
    std::smatch match;
    for (std::string line; std::getline(header, line);) {
        if (std::regex_match(line, match, externDeclaration) || std::regex_match(line, match, functionDeclaration))
            names.insert(match[1]);
    }
    return names;
}

TEST(FileCallTable, EveryCallTheHeaderDeclaresIsARowOfTheTableUnderItsOwnName)
{
    const std::set<std::string> declared = callsDeclaredInHeader();
    const std::vector<std::string> rows = fileCallNames();
    const std::set<std::string> inTable(rows.begin(), rows.end());
    EXPECT_EQ(inTable.size(), rows.size()) << "a row is listed twice";
    for (const std::string& name : declared)
        EXPECT_EQ(inTable.count(name), 1u) << name << " is declared but is not in fileCallTable";
    for (const std::string& name : inTable)
        EXPECT_EQ(declared.count(name), 1u) << "the row named " << name << " is declared under another name";
}

TEST(FileCallTable, TheDoubleHasSwappedEveryRow)
{
    const auto check = [](const auto& row) { EXPECT_NE(row.current, row.original) << row.name; };
    std::apply([&](const auto*... rows) { (check(*rows), ...); }, fileCallTable);
}

// Arguments for any row: the test file's path, an open file of it, or a harmless value.
struct ArgumentSource {
    std::string path;
    SystemFile file;
    char buffer[16] = {};
    FileFacts facts;
    uint64_t number = 0;
    NamePattern pattern;
    std::vector<std::string> names;

    operator const std::string&() const { return path; }
    operator const NamePattern&() const { return pattern; }
    operator std::vector<std::string>&() { return names; }
    operator SystemFile() const { return file; }
    operator char*() { return buffer; }
    operator const char*() const { return buffer; }
    operator FileFacts&() { return facts; }
    operator int64_t() const { return 1; }
    operator uint64_t&() { return number; }
    operator bool() const { return false; }
};

template <typename Result>
bool isFailure(const Result& result)
{
    if constexpr (std::is_same_v<Result, SystemFile>)
        return !result.isOpen();
    else if constexpr (std::is_same_v<Result, bool>)
        return !result;
    else
        return result == -1;
}

// Makes the row's call with a fault armed for it on the test file; true when the call
// failed with the armed error.
template <typename Result, typename... Arguments>
bool failsWhenArmed(const FileCall<Result(Arguments...)>& row, ArgumentSource& source)
{
    failCallsOn(row.name, source.path, EROFS);
    errno = 0;
    const Result result = row(static_cast<Arguments>(source)...);
    const bool failed = isFailure(result) && errno == EROFS;
    resetFaults();
    return failed;
}

TEST(FileCallTable, EveryRowFailsWhenAFaultIsAimedAtItsFile)
{
    TempDir dir;
    const std::string path = dir.path("target.bin");
    writeFile(path, "some bytes");
    const auto check = [&](const auto& row) {
        ArgumentSource source;
        source.path = path;
        source.file = openToRead(path);
        ASSERT_TRUE(source.file.isOpen());
        EXPECT_TRUE(failsWhenArmed(row, source)) << row.name;
        // A close that fails still releases the descriptor.
        if (static_cast<const void*>(&row) != static_cast<const void*>(&closeOnce))
            closeOnce(source.file);
    };
    std::apply([&](const auto*... rows) { (check(*rows), ...); }, fileCallTable);
}

}  // namespace
