/*
 * Tests the Help menu. How To Use writes the guide under howToUseFileName, beside the program or
 * else in the platform's fallback folder, and opens it with the desktop; About shows one message
 * box. The written bytes are checked line by line against the guide's layout: 39 lines framed in
 * '*', each closing '*' at column 89 under 8-column tabs. Further checks are that the text equals
 * helpText and that the size suits the platform's line break. Other cases cover replacing an
 * edited guide, choosing a folder when one refuses, refusing to write through a symbolic link, and
 * the About box naming the guide's signer.
 */
#include "tests/shell/shell_test_support.h"

#include "common/platform.h"
#include "shell/help_text.h"
#include "shell/shell.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// The first and last lines of the guide, with one asterisk for each column up to the closing one.
const std::string border(89, '*');

// Text mode stores a line break as CR LF on Windows.
std::string lineBreak()
{
    // A backslash separator means Windows. Its 39 CRs add 39 bytes, so 1480 + 39 = 1519, the size
    // the tests expect there.
    return pathSeparator == '\\' ? "\r\n" : "\n";
}

// The lines of a file's content, split at its line breaks; the last one must be closed.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    const std::string separator = lineBreak();
    std::size_t start = 0;
    for (std::size_t end = bytes.find(separator); end != std::string::npos; end = bytes.find(separator, start)) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + separator.size();
    }
    // A final piece with no separator stays unread after start, so this catches a missing last
    // line break; empty bytes give no lines and no failure.
    EXPECT_EQ(start, bytes.size()) << "the last line has no line break";
    return lines;
}

// The column, counted from 1 with tab stops every 8 columns, of the last '*' of `line`.
int closingAsteriskColumn(const std::string& line)
{
    int column = 1;
    int closing = 0;
    for (char character : line) {
        if (character == '\t') {
            // Jumps to the next tab stop. For example, column 1 goes to 9, column 9 to 17, and
            // column 12 to 17.
            column = (column - 1) / 8 * 8 + 9;
            continue;
        }
        // Every '*' overwrites closing, so the last one wins; a line without '*' returns 0.
        if (character == '*')
            closing = column;
        ++column;
    }
    return closing;
}

std::filesystem::path helpFilePath(const std::filesystem::path& programDirectory)
{
    return programDirectory / howToUseFileName;
}

TEST_F(ShellTest, HowToUseWritesTheGuideBesideTheProgramAndOpensIt)
{
    const auto helpPath = helpFilePath(programDirectory);

    onCommand(IDM_HOWTO);

    // Only two calls: the program's path, to find its folder, then opening the written guide.
    EXPECT_EQ(fakeLog(), (Log{"executablePath", "openWithDesktop " + helpPath.string()}));
    const std::string bytes = fileBytes(helpPath);
    EXPECT_EQ(bytes.size(), pathSeparator == '\\' ? 1519u : 1480u);

    const std::vector<std::string> lines = linesOf(bytes);
    ASSERT_EQ(lines.size(), 39u);
    std::size_t characters = 0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        SCOPED_TRACE("line " + std::to_string(index + 1));
        // Each line plus one '\n' is counted, so the total must equal the 1480-byte size on every
        // platform; the platforms may differ only by CR.
        characters += line.size() + 1;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line[0], '*');
        EXPECT_EQ(closingAsteriskColumn(line), 89);
        // Only blanks and tabs may follow the closing '*'.
        EXPECT_EQ(line.find_first_not_of(" \t", line.rfind('*') + 1), std::string::npos);
    }
    EXPECT_EQ(characters, 1480u);
    EXPECT_EQ(lines[0], border);
    EXPECT_EQ(lines[38], border);
    // A framed blank line is "*" and eleven tabs from column 2: the tabs reach 9, 17, …, 89, so
    // the '*' lands at column 89.
    EXPECT_EQ(lines[6], "*\t\t\t\t\t\t\t\t\t\t\t*");
    EXPECT_EQ(lines[22], "* (2) Navigate to the splitted files and choose ANY of them. (.qv and .qvo files only). *");

    // The signature line: "*", a tab, ten blanks, six tabs, the author, tabs, "*".
    const std::string signatureStart = "*\t          \t\t\t\t\t\t";
    // The prefix is 1 + 1 + 10 + 6 = 18 characters, the same offset the About test uses.
    ASSERT_EQ(lines[36].rfind(signatureStart, 0), 0u);
    const std::string rest = lines[36].substr(signatureStart.size());
    const std::string author = rest.substr(0, rest.find('\t'));
    EXPECT_FALSE(author.empty());
    EXPECT_EQ(author.find_first_of("\t*"), std::string::npos);
    // After the name come only tabs and then, as the last character, the closing '*'.
    EXPECT_EQ(rest.substr(author.size()).find_first_not_of('\t'), rest.size() - author.size() - 1);

    std::string written;
    for (const std::string& line : lines)
        written += line + "\n";
    // Joining the lines with '\n' must give back helpText exactly, so the file differs from it
    // only in translated line breaks.
    EXPECT_EQ(written, helpText);
}

TEST_F(ShellTest, HowToUseReplacesAnEditedGuide)
{
    const auto helpPath = helpFilePath(programDirectory);
    {
        std::ofstream edited(helpPath, std::ios::out | std::ios::binary);
        // The edited guide is longer than the real one, so a write that failed to truncate would
        // leave bytes behind and fail the size check.
        edited << std::string(4000, 'x');
    }

    onCommand(IDM_HOWTO);
    // Both runs must rewrite and open the guide.
    onCommand(IDM_HOWTO);

    EXPECT_EQ(std::filesystem::file_size(helpPath), pathSeparator == '\\' ? 1519u : 1480u);
    EXPECT_EQ(openedWithDesktop(), (std::vector<std::string>{helpPath.string(), helpPath.string()}));
}

// Unwritable puts a directory at the guide's name. Absent means fallbackHelpFolder offers nothing.
enum class Folder { Writable, Unwritable, Absent };

// Where How To Use can write, and where the guide must end up.
struct GuidePlaceCase {
    const char* name;
    Folder program;      // the folder beside the executable
    Folder fallback;     // the platform's second folder; Absent as on Windows
    const char* opened;  // "program", "fallback", or nullptr for "Help could not be loaded"
};

class GuidePlaceTest : public ShellTest, public ::testing::WithParamInterface<GuidePlaceCase> {
protected:
    // A folder in which the guide cannot be written: a directory stands in its place.
    static void blockGuideIn(const std::filesystem::path& folder)
    {
        // Writing the file fails in this folder while the folder itself remains.
        std::filesystem::create_directories(helpFilePath(folder));
    }
};

TEST_P(GuidePlaceTest, WritesTheGuideWhereItCanAndOpensItFromThere)
{
    const GuidePlaceCase& place = GetParam();
    // The fallback folder lies inside the test directory, so nothing outside it is touched.
    const std::filesystem::path fallbackDirectory = directory / "data" / "quorvanteline";
    std::filesystem::create_directories(fallbackDirectory);
    if (place.program == Folder::Unwritable)
        blockGuideIn(programDirectory);
    if (place.fallback == Folder::Unwritable)
        blockGuideIn(fallbackDirectory);
    // Only a fallback that exists is scripted; an empty fallbackHelpFolder offers none.
    if (place.fallback != Folder::Absent)
        fakeScript().fallbackHelpFolder = fallbackDirectory.string();

    onCommand(IDM_HOWTO);

    Log expected{"executablePath"};
    // fallbackHelpFolder is asked only after the program's folder refuses.
    if (place.program == Folder::Unwritable)
        expected.push_back("fallbackHelpFolder");
    if (place.opened == nullptr) {
        expected.push_back(std::string("showMessage ") + sorryCaption + " Information " + helpNotLoadedText);
        EXPECT_EQ(fakeLog(), expected);
        EXPECT_TRUE(openedWithDesktop().empty());
        return;
    }
    const auto folder = std::string(place.opened) == "program" ? programDirectory : fallbackDirectory;
    const auto other = folder == programDirectory ? fallbackDirectory : programDirectory;
    expected.push_back("openWithDesktop " + helpFilePath(folder).string());
    EXPECT_EQ(fakeLog(), expected);
    EXPECT_EQ(std::filesystem::file_size(helpFilePath(folder)), pathSeparator == '\\' ? 1519u : 1480u);
    // The guide must end up in one folder only.
    EXPECT_FALSE(std::filesystem::is_regular_file(helpFilePath(other)));
}

TEST_F(ShellTest, HowToUseNeverWritesThroughALinkAtTheGuidesName)
{
    if (pathSeparator == '\\')
        GTEST_SKIP() << "symbolic links need privileges on Windows";
    const auto elsewhere = directory / "elsewhere.txt";
    {
        std::ofstream kept(elsewhere, std::ios::out | std::ios::binary);
        kept << "the user's own words";
    }
    // A link at the guide's name counts as a refusal. With no fallback scripted, the sorry box
    // follows.
    std::filesystem::create_symlink(elsewhere, helpFilePath(programDirectory));

    onCommand(IDM_HOWTO);

    EXPECT_EQ(fakeLog(), (Log{"executablePath", "fallbackHelpFolder",
                              std::string("showMessage ") + sorryCaption + " Information " + helpNotLoadedText}));
    // 20 bytes is the length of the user's text, left unchanged.
    EXPECT_EQ(std::filesystem::file_size(elsewhere), 20u);
    EXPECT_TRUE(std::filesystem::is_symlink(helpFilePath(programDirectory)));
    EXPECT_TRUE(openedWithDesktop().empty());
}

INSTANTIATE_TEST_SUITE_P(
    HowToUse, GuidePlaceTest,
    ::testing::Values(GuidePlaceCase{"ProgramFolderFirst", Folder::Writable, Folder::Writable, "program"},
                      GuidePlaceCase{"FallbackWhenProgramFolderRefuses", Folder::Unwritable, Folder::Writable,
                                     "fallback"},
                      GuidePlaceCase{"SorryWithoutFallback", Folder::Unwritable, Folder::Absent, nullptr},
                      GuidePlaceCase{"SorryWhenBothRefuse", Folder::Unwritable, Folder::Unwritable, nullptr}),
    [](const ::testing::TestParamInfo<GuidePlaceCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, AboutShowsVersionAuthorAndAddress)
{
    onCommand(IDM_ABOUT);

    EXPECT_EQ(fakeLog(), Log{std::string("showMessage ") + aboutCaption + " Information " + aboutText});
    const std::string about = aboutText;
    EXPECT_NE(about.find(aboutFirstLine), std::string::npos);
    EXPECT_NE(about.find('@'), std::string::npos);
    // The author of the About box signs the guide.
    const std::string guide = helpText;
    const std::size_t signature = guide.find("*\t          \t\t\t\t\t\t");
    ASSERT_NE(signature, std::string::npos);
    // 18 is the length of the signature prefix; the name runs from there to the next tab.
    const std::size_t nameStart = signature + 18;
    const std::string author = guide.substr(nameStart, guide.find('\t', nameStart) - nameStart);
    EXPECT_NE(about.find(author), std::string::npos) << author;
}

}  // namespace
