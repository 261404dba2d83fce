/*
 * Supplies the fixture behind every shell test, along with a few helpers that shape expected log
 * lines. SetUp gives each test a fresh temporary directory and resets the fake window system and
 * the shared job state. It then creates and starts the main window and clears the log, so each
 * test's log begins empty. The file helpers write patterned content. The command helpers drive the
 * shell through onCommand and clear the log when they finish.
 */
#include "tests/shell/shell_test_support.h"

#include "common/job_state.h"
#include "shell/panels.h"
#include "shell/shell.h"

void ShellTest::SetUp()
{
    directory = std::filesystem::path(temporary.root()).make_preferred();
    programDirectory = directory / "program";
    // The program directory must exist before the fake window system is reset with it.
    std::filesystem::create_directories(programDirectory);
    resetFakeWindowSystem(programDirectory);
    // jobState is shared by every test, so it is set back to idle with status 0 before the window
    // starts.
    jobState.idle.store(true);
    jobState.statusCode.store(0);
    onCreate(fakeMainWindow());
    onStartup();
    clearFakeLog();
}

void ShellTest::TearDown()
{
    // Threads the fake started are joined before the job is marked idle and the panel controls are
    // destroyed.
    joinFakeThreads();
    jobState.idle.store(true);
    destroyPanelControls();
}

std::filesystem::path ShellTest::makeFile(const std::string& name, uint64_t size)
{
    const std::filesystem::path path = directory / name;
    writeFile(path.string(), patternBytes(static_cast<std::size_t>(size)));
    return path;
}

std::filesystem::path ShellTest::makeSparseFile(const std::string& name, uint64_t size)
{
    const std::filesystem::path path = makeFile(name, 0);
    // Extends the empty file to `size` without writing its bytes.
    std::filesystem::resize_file(path, size);
    return path;
}

void ShellTest::chooseFile(const std::filesystem::path& path)
{
    fakeScript().openDialogAccepts = true;
    fakeScript().openDialogPath = path.string();
    onCommand(IDM_OPEN);
    // Checks that Open recorded exactly the path the dialog returned.
    ASSERT_EQ(std::string(jobState.selectedPath), path.string());
    clearFakeLog();
}

void ShellTest::showSplitPanelWith(const std::string& valueText, bool byCount)
{
    onCommand(IDM_SPLIT);
    ASSERT_NE(liveControl(IDC_VALUE), nullptr);
    typeInto(IDC_VALUE, valueText);
    // The radio choice is made by sending the radio's own command, as a click would.
    onCommand(byCount ? IDC_BY_COUNT : IDC_BY_SIZE);
    clearFakeLog();
}

void ShellTest::pretendJobRuns()
{
    jobState.idle.store(false);
}

std::string fileBytes(const std::filesystem::path& path)
{
    return readFile(path.string());
}

std::string errorBoxLine(const char* text)
{
    // Builds the exact line the fake logs for an error message box, so tests can compare whole
    // logs.
    return std::string("showMessage ") + errorCaption + " Exclamation " + text;
}

std::vector<std::string> withoutFontReleases(const std::vector<std::string>& log)
{
    std::vector<std::string> kept;
    for (const std::string& line : log) {
        // Keeps every line that does not start with "destroyFont".
        if (line.rfind("destroyFont", 0) != 0)
            kept.push_back(line);
    }
    return kept;
}
