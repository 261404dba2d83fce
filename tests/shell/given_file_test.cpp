/*
 * Tests what the shell does with a path handed to onFileGiven by the desktop. Each test starts
 * with an earlier file chosen and the Split panel shown. It then checks the fake window system's
 * log, jobState.selectedPath, the status text and whether the panel's controls survive. A usable
 * path must be chosen exactly as File > Open chooses it, and a running job lets only the busy box
 * through. An unusable path leaves nothing chosen and names the path and a reason, both in the
 * status text and on the terminal.
 */
#include "tests/shell/shell_test_support.h"

#include "common/file_failure.h"
#include "common/job_state.h"
#include "common/name_text.h"
#include "common/platform.h"
#include "shell/shell.h"

#include <cerrno>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A file handed over from the desktop (the program's argument or a drop) while an earlier
// file is chosen and the Split panel is shown.
class GivenFileTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        earlier = makeFile("earlier.bin", 10);
        chooseFile(earlier);
        // The Split panel is shown so each test can see whether the given file removes it:
        // liveControl(IDC_START_SPLIT) is null after a successful choice and still live after a
        // refusal or the busy box.
        showSplitPanelWith("3", true);
    }

    // Stays in jobState.selectedPath only when the busy guard turns the new file away; a refused
    // file clears the selection instead.
    std::filesystem::path earlier;
};

TEST_F(GivenFileTest, IsChosenExactlyAsFileOpenChoosesIt)
{
    const auto given = makeFile("report_part0.qvo", 10);
    fakeScript().openDialogAccepts = true;
    fakeScript().openDialogPath = given.string();
    // The dialog run records the reference log that the hand-over must repeat.
    onCommand(IDM_OPEN);
    Log throughDialog = fakeLog();
    ASSERT_FALSE(throughDialog.empty());
    EXPECT_EQ(throughDialog.front(), "runOpenDialog");
    // The reference log begins with the dialog itself, which onFileGiven never runs, so that line
    // is dropped before comparing.
    throughDialog.erase(throughDialog.begin());

    // Restores the starting state, so the second log begins from where the dialog's log began.
    chooseFile(earlier);
    showSplitPanelWith("3", true);
    onFileGiven(given.string().c_str());

    // Apart from font releases, the hand-over must log the same calls in the same order as the
    // dialog.
    EXPECT_EQ(withoutFontReleases(fakeLog()), withoutFontReleases(throughDialog));
    EXPECT_EQ(std::string(jobState.selectedPath), given.string());
    EXPECT_EQ(statusTextNow(), given.string());
    EXPECT_EQ(liveControl(IDC_START_SPLIT), nullptr);
    EXPECT_TRUE(fakeMessages().empty());
}

TEST_F(GivenFileTest, ARelativePathIsMadeAbsolute)
{
    const auto given = makeFile("report.txt", 10);
    const std::filesystem::path before = std::filesystem::current_path();
    // The relative name is resolved against the current directory, so the working directory is
    // switched to the test folder for this one call only.
    std::filesystem::current_path(directory);
    onFileGiven("report.txt");
    std::filesystem::current_path(before);

    std::string absolute;
    // The expected value comes from the program's own absolutePath, so the test does not depend on
    // how the platform spells absolute paths.
    ASSERT_TRUE(absolutePath(given.string(), absolute));
    EXPECT_EQ(std::string(jobState.selectedPath), absolute);
    EXPECT_EQ(statusTextNow(), absolute);
}

TEST_F(GivenFileTest, WhileAJobRunsShowsOnlyTheBusyBox)
{
    const auto given = makeFile("report_part0.qvo", 10);
    const std::string statusBefore = statusTextNow();
    pretendJobRuns();

    onFileGiven(given.string().c_str());

    // The busy box is the only call: no status text and no new selection.
    EXPECT_EQ(fakeLog(), Log{errorBoxLine(busyText)});
    EXPECT_EQ(std::string(jobState.selectedPath), earlier.string());
    EXPECT_EQ(statusTextNow(), statusBefore);
    EXPECT_NE(liveControl(IDC_START_SPLIT), nullptr);
}

TEST_F(GivenFileTest, APathOf259CharactersIsChosen)
{
    const std::string root = directory.string() + std::string(1, pathSeparator);
    // Pads the name with 'n' so the full path has exactly 259 characters. For example, a
    // 20-character root gets 239 of them; the PathOf260 case below shows one more is refused.
    const std::string path = root + std::string(259 - root.size(), 'n');
    writeFile(path, patternBytes(10));
    onFileGiven(path.c_str());
    EXPECT_EQ(std::string(jobState.selectedPath), path);
    EXPECT_EQ(statusTextNow(), path);
}

// A file that cannot be chosen, and why.
struct Unusable {
    const char* name;
    std::filesystem::path (*make)(const std::filesystem::path& directory);
    std::string (*reason)();  // empty: the system's words, whichever they are
};

// Used where the reason differs between systems. The empty result makes the test check only that
// some reason follows the path.
std::string noReasonGiven()
{
    return {};
}

// Missing is never created, so its reason is the system text for ENOENT. Folder puts a directory
// at a part file's name. PathOf260 is one character past the limit and never created.
const Unusable unusableFiles[] = {
    {"Missing", [](const std::filesystem::path& directory) { return directory / "missing_part0.qvo"; },
     [] { return systemErrorText(ENOENT); }},
    {"Folder",
     [](const std::filesystem::path& directory) {
         std::filesystem::create_directory(directory / "folder.qvo");
         return directory / "folder.qvo";
     },
     noReasonGiven},
    {"PathOf260",
     [](const std::filesystem::path& directory) {
         const std::string root = directory.string() + std::string(1, pathSeparator);
         return std::filesystem::path(root + std::string(260 - root.size(), 'n'));
     },
     [] { return std::string("the full path has 260 characters; at most 259 fit"); }},
};

class UnusableFileTest : public GivenFileTest, public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableFileTest, ChoosesNothingAndNamesTheFileWithTheReason)
{
    const std::string path = GetParam().make(directory).string();
    onFileGiven(path.c_str());

    // A refused file clears the selection rather than keeping the earlier one.
    EXPECT_EQ(jobState.selectedPath[0], '\0');
    const std::string named = "This file cannot be opened: " + path + ": ";
    const std::string status = statusTextNow();
    // A result of 0 from rfind(named, 0) means the status starts with the prefix; whatever follows
    // it is the reason.
    ASSERT_EQ(status.rfind(named, 0), 0u) << status;
    const std::string reason = status.substr(named.size());
    EXPECT_FALSE(reason.empty());
    if (!GetParam().reason().empty()) {
        EXPECT_EQ(reason, GetParam().reason());
    }
    // Exactly two calls: the status text on control 111, and a terminal report with the path
    // quoted by quotedName.
    EXPECT_EQ(fakeLog(), (Log{"setControlText 111 " + status, "reportOnTerminal " + quotedName(path) + ": " + reason}));
    EXPECT_TRUE(fakeMessages().empty());
    EXPECT_NE(liveControl(IDC_START_SPLIT), nullptr) << "the panel stays";
}

// A name in letters of any script is chosen and shown as it is. (Joined by hand: MinGW's
// std::filesystem::path reads a narrow name in another code page.)
TEST_F(GivenFileTest, ANameInAnyScriptIsChosenAsItIs)
{
    const std::string path = directory.string() + std::string(1, pathSeparator) +
                             "\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \xe5\xa0\xb1\xe5\x91\x8a_part0.qvo";
    writeFile(path, patternBytes(10));
    // The bytes of the name must reach selectedPath and the status text unchanged.
    onFileGiven(path.c_str());
    EXPECT_EQ(std::string(jobState.selectedPath), path);
    EXPECT_EQ(statusTextNow(), path);
}

// A name that holds a line break never breaks the status text's line: the window shows it
// with '?', the terminal quoted as GNU tools quote it.
TEST_F(GivenFileTest, ALineBreakInANameIsShownAsAQuestionMark)
{
    // The file is never created, so the name comes back inside the refusal text, which is where
    // its display is checked.
    const std::string path = directory.string() + std::string(1, pathSeparator) + "new\nline_part0.qvo";
    onFileGiven(path.c_str());
    const std::string named =
        "This file cannot be opened: " + directory.string() + std::string(1, pathSeparator) + "new?line_part0.qvo: ";
    const std::string status = statusTextNow();
    ASSERT_EQ(status.rfind(named, 0), 0u) << status;
    // No line break anywhere in the status, the reason included.
    EXPECT_EQ(status.find('\n'), std::string::npos);
    EXPECT_EQ(fakeLog(), (Log{"setControlText 111 " + status,
                              "reportOnTerminal " + quotedName(path) + ": " + status.substr(named.size())}));
    // quotedName spells the line break as $'\n' between quoted pieces.
    EXPECT_NE(quotedName(path).find("'$'\\n''"), std::string::npos);
}

// Each case's name becomes the test name's suffix, as in …/Missing.
INSTANTIATE_TEST_SUITE_P(Files, UnusableFileTest, ::testing::ValuesIn(unusableFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
