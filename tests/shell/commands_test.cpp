/*
 * Tests the shell's command handler, its close handling, window creation and startup against the
 * fake window system. Each test is judged by the call log the fake records, by the state of its
 * fake controls and by the shared job state. Parameterized suites group commands by how they
 * behave while a job runs: guarded ones refuse with the busy box, ignored ids do nothing, and
 * unguarded ones act just as when idle. Most tests choose a file and show a panel, then call
 * pretendJobRuns; expected logs are compared whole, so any extra or reordered window-system call
 * fails them.
 */
#include "tests/shell/shell_test_support.h"

#include "common/job_state.h"
#include "shell/help_text.h"
#include "shell/layout.h"
#include "shell/shell.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The expected box lines are built with errorBoxLine from the shared texts, so the tests follow
// any change to their wording.
const std::string busyBox = errorBoxLine(busyText);
const std::string noFileBox = errorBoxLine(noFileText);
// The line askYesNo records: its name, the caption and the question, separated by spaces.
const std::string closeQuestion = std::string("askYesNo ") + errorCaption + " " + closeQuestionText;

using Log = std::vector<std::string>;

// True only when every id in `ids` names a control that is not destroyed; an empty list gives
// true.
bool livePanel(std::initializer_list<int> ids)
{
    for (int id : ids) {
        if (liveControl(id) == nullptr)
            return false;
    }
    return true;
}

// The commands that refuse while a job runs, and whether they also need a chosen file.
struct GuardedCommand {
    int id;
    bool needsFile;
};

// Every GuardedCommand instance below runs through all three of these tests.
class GuardedCommandTest : public ShellTest, public ::testing::WithParamInterface<GuardedCommand> {};

TEST_P(GuardedCommandTest, WhileBusyShowsOnlyTheBusyMessageEvenWithoutAFile)
{
    // No file is chosen, so the busy check must come before the file check: a no-file box in the
    // log would fail the whole-log comparison.
    pretendJobRuns();
    onCommand(GetParam().id);
    EXPECT_EQ(fakeLog(), Log{busyBox});
    // The path must still be empty, which shows that a refused IDM_OPEN never ran the dialog and
    // filled the path.
    EXPECT_EQ(jobState.selectedPath[0], '\0');
}

TEST_P(GuardedCommandTest, WhileBusyChangesNothing)
{
    const auto chosen = makeFile("chosen.bin", 10);
    chooseFile(chosen);
    // The panel is shown with "3" and by-count checked, so any change a refused command makes to
    // it is seen below.
    showSplitPanelWith("3", true);
    const std::string statusBefore = statusTextNow();
    pretendJobRuns();

    onCommand(GetParam().id);

    EXPECT_EQ(fakeLog(), Log{busyBox});
    EXPECT_EQ(std::string(jobState.selectedPath), chosen.string());
    EXPECT_EQ(statusTextNow(), statusBefore);
    // All four panel controls must survive and the value box keep "3", because an accepted
    // IDM_OPEN would destroy this panel.
    EXPECT_TRUE(livePanel({IDC_BY_COUNT, IDC_BY_SIZE, IDC_VALUE, IDC_START_SPLIT}));
    EXPECT_EQ(liveControl(IDC_VALUE)->text, "3");
    // No thread start at all, so neither start command began a job.
    EXPECT_TRUE(fakeThreadStarts().empty());
}

TEST_P(GuardedCommandTest, WithoutAFileRefusesWhenItNeedsOne)
{
    // The dialog is set to cancel, so IDM_OPEN logs only runOpenDialog; every other command must
    // show exactly one box, the no-file one.
    fakeScript().openDialogAccepts = false;
    onCommand(GetParam().id);
    if (GetParam().needsFile) {
        EXPECT_EQ(fakeLog(), Log{noFileBox});
        EXPECT_EQ(fakeMessages().size(), 1u);
    } else {
        EXPECT_EQ(fakeLog(), Log{"runOpenDialog"});
    }
}

// IDM_OPEN is the only entry that needs no file, since it is the command that chooses one.
INSTANTIATE_TEST_SUITE_P(Commands, GuardedCommandTest,
                         ::testing::Values(GuardedCommand{IDM_OPEN, false}, GuardedCommand{IDM_SPLIT, true},
                                           GuardedCommand{IDM_MERGE, true}, GuardedCommand{IDC_START_SPLIT, true},
                                           GuardedCommand{IDC_START_MERGE, true}));

// Ids that do nothing at all: the status text, the value box's notifications, the gaps
// of the table and everything outside it.
class IgnoredCommandTest : public ShellTest, public ::testing::WithParamInterface<int> {};

TEST_P(IgnoredCommandTest, DoesNothingWhenIdleOrBusy)
{
    const auto chosen = makeFile("chosen.bin", 10);
    chooseFile(chosen);
    showSplitPanelWith("3", false);
    const std::string statusBefore = statusTextNow();

    // The same id is sent once idle and once busy; neither call may log anything or touch the
    // path, status, panel or radios.
    onCommand(GetParam());
    pretendJobRuns();
    onCommand(GetParam());
    // takeMessages carries out queued texts and posted close requests, so a command that had
    // posted a close would show as a destroyed window below.
    takeMessages();

    EXPECT_TRUE(fakeLog().empty());
    EXPECT_EQ(std::string(jobState.selectedPath), chosen.string());
    EXPECT_EQ(statusTextNow(), statusBefore);
    EXPECT_TRUE(livePanel({IDC_BY_COUNT, IDC_BY_SIZE, IDC_VALUE, IDC_START_SPLIT}));
    EXPECT_TRUE(liveControl(IDC_BY_SIZE)->checked);
    EXPECT_FALSE(mainWindowDestroyed());
}

INSTANTIATE_TEST_SUITE_P(Commands, IgnoredCommandTest,
                         ::testing::Values(0, 100, 108, 109, 110, IDC_STATUS, IDC_VALUE, 117, 201, 301, 0xFFFF, -1));

// Exit, How To Use and About have no guard: while a job runs they do exactly what they do
// when idle.
class UnguardedCommandTest : public ShellTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnguardedCommandTest, RunsTheSameWhileAJobRuns)
{
    // The idle run's log is kept as the reference and then cleared, so the busy run's log is
    // compared with it alone.
    onCommand(GetParam());
    const Log idleLog = fakeLog();
    clearFakeLog();

    pretendJobRuns();
    onCommand(GetParam());

    // An empty idle log would let the comparison pass trivially.
    EXPECT_FALSE(idleLog.empty());
    EXPECT_EQ(fakeLog(), idleLog);
    // The job stays busy, so none of these commands resets the idle flag.
    EXPECT_FALSE(jobState.idle.load());
}

INSTANTIATE_TEST_SUITE_P(Commands, UnguardedCommandTest, ::testing::Values(IDM_EXIT, IDM_HOWTO, IDM_ABOUT));

TEST_F(ShellTest, RadioClicksAreSilentWhileBusy)
{
    chooseFile(makeFile("chosen.bin", 10));
    showSplitPanelWith("3", true);
    pretendJobRuns();

    // While busy, both clicks log no setRadioChecked, and by-count stays the checked radio.
    onCommand(IDC_BY_SIZE);
    onCommand(IDC_BY_COUNT);

    EXPECT_TRUE(fakeLog().empty());
    EXPECT_TRUE(liveControl(IDC_BY_COUNT)->checked);
    EXPECT_FALSE(liveControl(IDC_BY_SIZE)->checked);
}

// A click on a radio button: the other is cleared first, then the clicked one is set.
struct RadioClick {
    bool startsByCount;
    int clicked;
    Log expectedLog;
    bool countChecked;
};

class RadioClickTest : public ShellTest, public ::testing::WithParamInterface<RadioClick> {};

// The third and fourth cases click the radio already checked and still expect both calls, so the
// handler never compares against the current state.
TEST_P(RadioClickTest, LeavesExactlyTheClickedOneSelected)
{
    chooseFile(makeFile("chosen.bin", 10));
    showSplitPanelWith("3", GetParam().startsByCount);

    onCommand(GetParam().clicked);

    EXPECT_EQ(fakeLog(), GetParam().expectedLog);
    EXPECT_EQ(liveControl(IDC_BY_COUNT)->checked, GetParam().countChecked);
    EXPECT_EQ(liveControl(IDC_BY_SIZE)->checked, !GetParam().countChecked);
}

// In these logs 112 is the by-count radio and 113 the by-size one. The first case starts by count
// and clicks by size, so 112 is cleared, then 113 set, and countChecked ends false.
INSTANTIATE_TEST_SUITE_P(
    Commands, RadioClickTest,
    ::testing::Values(RadioClick{true, IDC_BY_SIZE, {"setRadioChecked 112 0", "setRadioChecked 113 1"}, false},
                      RadioClick{false, IDC_BY_COUNT, {"setRadioChecked 113 0", "setRadioChecked 112 1"}, true},
                      RadioClick{true, IDC_BY_COUNT, {"setRadioChecked 113 0", "setRadioChecked 112 1"}, true},
                      RadioClick{false, IDC_BY_SIZE, {"setRadioChecked 112 0", "setRadioChecked 113 1"}, false}));

TEST_F(ShellTest, OpenShowsThePathAndRemovesTheSplitPanel)
{
    const auto first = makeFile("first.bin", 10);
    const auto second = makeFile("second.bin", 10);
    chooseFile(first);
    showSplitPanelWith("3", true);
    fakeScript().openDialogPath = second.string();

    onCommand(IDM_OPEN);

    // The dialog runs first, then the status shows the new path, then the split panel's four
    // controls are destroyed in id order from 112 to 115.
    EXPECT_EQ(withoutFontReleases(fakeLog()),
              (Log{"runOpenDialog", "setControlText 111 " + second.string(), "destroyControl 112", "destroyControl 113",
                   "destroyControl 114", "destroyControl 115"}));
    // The dialog is offered the previously chosen file as its start.
    EXPECT_EQ(openDialogStartPaths().back(), first.string());
    EXPECT_EQ(std::string(jobState.selectedPath), second.string());
    EXPECT_EQ(statusTextNow(), second.string());
}

TEST_F(ShellTest, OpenRemovesTheMergePanel)
{
    const auto chosen = makeFile("chosen_part1.qv", 10);
    chooseFile(chosen);
    onCommand(IDM_MERGE);
    // The merge panel is shown before the log is cleared, so the log holds only what IDM_OPEN
    // does; the merge panel has the single control 116 to destroy.
    clearFakeLog();

    onCommand(IDM_OPEN);

    EXPECT_EQ(withoutFontReleases(fakeLog()),
              (Log{"runOpenDialog", "setControlText 111 " + chosen.string(), "destroyControl 116"}));
    EXPECT_EQ(liveControl(IDC_START_MERGE), nullptr);
}

TEST_F(ShellTest, FirstOpenOffersAnEmptyStartAndShowsThePath)
{
    const auto chosen = makeFile("chosen.bin", 10);
    fakeScript().openDialogAccepts = true;
    fakeScript().openDialogPath = chosen.string();

    onCommand(IDM_OPEN);

    EXPECT_EQ(fakeLog(), (Log{"runOpenDialog", "setControlText 111 " + chosen.string()}));
    // With no file chosen yet, the dialog is offered an empty start path.
    EXPECT_EQ(openDialogStartPaths(), Log{""});
}

TEST_F(ShellTest, CancelledOpenKeepsFileStatusTextAndPanel)
{
    const auto chosen = makeFile("chosen.bin", 10);
    chooseFile(chosen);
    showSplitPanelWith("3", false);
    const std::string statusBefore = statusTextNow();
    fakeScript().openDialogAccepts = false;

    onCommand(IDM_OPEN);

    EXPECT_EQ(fakeLog(), Log{"runOpenDialog"});
    EXPECT_EQ(std::string(jobState.selectedPath), chosen.string());
    EXPECT_EQ(statusTextNow(), statusBefore);
    EXPECT_TRUE(livePanel({IDC_BY_COUNT, IDC_BY_SIZE, IDC_VALUE, IDC_START_SPLIT}));
    EXPECT_EQ(liveControl(IDC_VALUE)->text, "3");
}

TEST_F(ShellTest, CancelledFirstOpenLeavesNoFileChosen)
{
    fakeScript().openDialogAccepts = false;
    onCommand(IDM_OPEN);
    clearFakeLog();

    // A cancelled dialog leaves text in the path buffer, yet IDM_SPLIT still finds no file, so
    // that text is never taken as a chosen file.
    onCommand(IDM_SPLIT);

    EXPECT_EQ(fakeLog(), Log{noFileBox});
}

// Closing the window: by the close box (onClose) or by File > Exit, which posts the same
// request; idle or busy; with either answer to the question.
struct CloseCase {
    const char* name;
    bool throughExit;
    bool busy;
    bool answer;
    Log expectedLog;
    bool destroyed;
};

class CloseTest : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, DestroysAtOnceWhenIdleAndAsksWhileBusy)
{
    const CloseCase& close = GetParam();
    if (close.busy)
        pretendJobRuns();
    fakeScript().yesNoAnswer = close.answer;

    // Exit only posts a request. takeMessages then delivers it to onClose as a message loop would,
    // which is why the log is cleared first and only onClose's calls are compared.
    if (close.throughExit) {
        onCommand(IDM_EXIT);
        EXPECT_EQ(fakeLog(), Log{"postCloseRequest"});
        EXPECT_FALSE(mainWindowDestroyed());
        clearFakeLog();
        takeMessages();
    } else {
        onClose();
    }

    EXPECT_EQ(fakeLog(), close.expectedLog);
    EXPECT_EQ(mainWindowDestroyed(), close.destroyed);
    // Closing never changes the job's idle flag, even when the window is destroyed while busy.
    EXPECT_EQ(jobState.idle.load(), !close.busy);
}

// The last argument names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Commands, CloseTest,
    ::testing::Values(CloseCase{"IdleCloseBox", false, false, false, {"destroyMainWindow"}, true},
                      CloseCase{"BusyCloseBoxYes", false, true, true, {closeQuestion, "destroyMainWindow"}, true},
                      CloseCase{"BusyCloseBoxNo", false, true, false, {closeQuestion}, false},
                      CloseCase{"IdleExit", true, false, false, {"destroyMainWindow"}, true},
                      CloseCase{"BusyExitYes", true, true, true, {closeQuestion, "destroyMainWindow"}, true},
                      CloseCase{"BusyExitNo", true, true, false, {closeQuestion}, false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, CreationBuildsTheMenuBarAndTheStatusText)
{
    // The reset clears the log that SetUp's creation left, so only this onCreate call's sequence
    // is compared.
    resetFakeWindowSystem(programDirectory);
    onCreate(fakeMainWindow());

    EXPECT_EQ(fakeLog(), (Log{"buildMenuBar", "createControl 111", "createFont 20 300 upright font1",
                              "setControlFont 111 font1"}));
    const std::vector<FakeMenuItem> menu = fakeMenuBar();
    // The menu bar must match menuTexts item for item and in order, with no item starting checked.
    ASSERT_EQ(menu.size(), std::size(menuTexts));
    for (std::size_t index = 0; index < menu.size(); ++index) {
        EXPECT_EQ(menu[index].popupTitle, menuTexts[index].popupTitle) << index;
        EXPECT_EQ(menu[index].text, menuTexts[index].text) << index;
        EXPECT_EQ(menu[index].commandId, menuTexts[index].commandId) << index;
        EXPECT_EQ(menu[index].checkable, menuTexts[index].checkable) << index;
        EXPECT_FALSE(menu[index].checked) << index;
    }

    const FakeControl* status = liveControl(IDC_STATUS);
    ASSERT_NE(status, nullptr);
    // The shell's statusText must be the created control, since statusTextNow reads through that
    // pointer.
    EXPECT_EQ(status, statusText);
    EXPECT_EQ(std::string(status->created.className), "STATIC");
    EXPECT_EQ(status->created.kind, ControlKind::StaticText);
    EXPECT_EQ(status->text, startText);
    EXPECT_EQ(status->created.style, 0x50800001u);
    EXPECT_EQ(status->created.x, 50);
    EXPECT_EQ(status->created.y, 180);
    EXPECT_EQ(status->created.width, 530);
    EXPECT_EQ(status->created.height, 150);
}

TEST_F(ShellTest, StartupLeavesNoFileChosenAndTheJobIdle)
{
    // A leftover path and a busy flag are planted first so that onStartup is seen to clear both,
    // making no window-system call.
    std::snprintf(jobState.selectedPath, pathCapacity, "%s", "left over");
    jobState.idle.store(false);

    onStartup();

    EXPECT_EQ(jobState.selectedPath[0], '\0');
    EXPECT_TRUE(jobState.idle.load());
    EXPECT_TRUE(fakeLog().empty());
}

}  // namespace
