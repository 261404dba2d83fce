#include "checks/split_checks.h"
#include "common/file_failure.h"
#include "common/file_io.h"
#include "common/job_state.h"
#include "common/name_text.h"
#include "common/platform.h"
#include "common/records.h"
#include "engine/workers.h"
#include "shell/command_ids.h"
#include "shell/help_text.h"
#include "shell/panels.h"
#include "shell/shell.h"

#include <cstring>
#include <string>

namespace {

const char busyMessage[] = "Please wait while the current action is being performed";
const char noFileMessage[] = "Please choose a file first";
const char notStartedMessage[] = "The job could not be started; please try again.";
const char recoveryOnMessage[] =
    "Splits add recovery data: NAME_parts.par2 and NAME_parts.vol0+1.par2 rebuild any one lost or damaged file";
const char recoveryOffMessage[] = "Splits add no recovery data";

// Whether every split adds recovery data; off when the program starts, kept while it runs.
bool recoveryOn = false;

void showError(const char* text)
{
    showMessage(mainWindow, text, "Error", MessageIcon::Exclamation);
}

bool isIdle()
{
    return jobState.idle.load(std::memory_order_acquire);
}

// The busy guard: refuses while a job runs.
bool passesBusyGuard()
{
    if (isIdle())
        return true;
    showError(busyMessage);
    return false;
}

// The busy guard, then the file guard: refuses before a file is chosen.
bool passesBothGuards()
{
    if (!passesBusyGuard())
        return false;
    if (jobState.selectedPath[0] != '\0')
        return true;
    showError(noFileMessage);
    return false;
}

// Starts `worker` on `argument`, waits until it has marked the job busy, then starts the
// reporter and shows the waiting text. The chosen file is forgotten. False when the worker
// could not be started; `argument` is then still the caller's.
bool launchJob(uint32_t (*worker)(void*), void* argument, const char* waitingText)
{
    const uint32_t ticket = jobStartTicket();
    if (!startThread(worker, argument)) {
        showError(notStartedMessage);
        return false;
    }
    awaitJobStarted(ticket);
    sleepMilliseconds(100);
    auto* target = new ReporterTarget{mainWindow, statusText};
    if (!startThread(statusReporter, target))
        delete target;
    setControlText(statusText, waitingText);
    jobState.selectedPath[0] = '\0';
    return true;
}

// Makes `chosen` (NUL-terminated within pathCapacity) the chosen file: the status text
// shows it and no panel is shown.
void selectFile(const char* chosen)
{
    std::strncpy(jobState.selectedPath, chosen, pathCapacity - 1);
    jobState.selectedPath[pathCapacity - 1] = '\0';
    setControlText(statusText, windowName(jobState.selectedPath).c_str());
    destroyPanelControls();
}

void chooseInputFile()
{
    // The dialog works on a copy, so that a failed or cancelled dialog leaves the chosen
    // file exactly as it was.
    char chosen[pathCapacity];
    std::memcpy(chosen, jobState.selectedPath, pathCapacity);
    if (runOpenDialog(mainWindow, chosen))
        selectFile(chosen);
}

// Why the file at the full path `absolute` cannot be chosen, or an empty text when it can:
// the path fits the path buffer and the file opens for reading as a regular file.
std::string whyNotSelectable(const std::string& absolute)
{
    if (absolute.size() >= pathCapacity)
        return pathTooLongText(absolute.size());
    SystemFile file = openForReading(absolute);
    if (!file.isOpen())
        return failureText(file.problem.failure, file.problem.error);
    closeFile(file);
    return {};
}

// Chooses no file and names `path` with `reason` in the status text (as a file manager
// shows a name) and on the terminal (quoted as GNU tools quote it).
void refuseGivenFile(const std::string& path, const std::string& reason)
{
    jobState.selectedPath[0] = '\0';
    setControlText(statusText, ("This file cannot be opened: " + windowName(path) + ": " + reason).c_str());
    reportOnTerminal((quotedName(path) + ": " + reason).c_str());
}

void selectRadio(int selected, int other)
{
    if (!isIdle())
        return;
    setRadioChecked(mainWindow, other, false);
    setRadioChecked(mainWindow, selected, true);
}

void startSplitting()
{
    const bool byCount = isRadioChecked(mainWindow, IDC_BY_COUNT);
    char valueText[valueTextCapacity] = {};
    readControlText(valueBoxControl(), valueText, valueTextCapacity);

    SplitPlan plan = planSplit(byCount, valueText, jobState.selectedPath);
    if (recoveryOn)
        plan = withRecovery(plan);
    if (plan.refusal != nullptr) {
        if (plan.shownAs == RefusalShownAs::MessageBox)
            showError(plan.refusal);
        else
            setControlText(statusText, plan.refusal);
        return;
    }
    SplitRequest* request = makeSplitRequest(plan.partSize, jobState.selectedPath, static_cast<int64_t>(plan.inputSize),
                                             "", recoveryOn ? 1 : 0);
    if (!launchJob(splitWorker, request, "Please wait, your file is being split..."))
        releaseSplitRequest(request);
}

void startMerging()
{
    MergeRequest* request = makeMergeRequest(jobState.selectedPath);
    if (!launchJob(mergeWorker, request, "Please wait, your file is being merged..."))
        releaseMergeRequest(request);
}

// Turns the recovery data of later splits on or off; the status text says which, unless a job
// is running, whose texts it would cover.
void toggleRecovery()
{
    recoveryOn = !recoveryOn;
    setMenuItemChecked(mainWindow, IDM_RECOVERY, recoveryOn);
    if (isIdle())
        setControlText(statusText, recoveryOn ? recoveryOnMessage : recoveryOffMessage);
}

void showHowToUse()
{
    if (!writeHelpFile())
        showMessage(mainWindow, "Help could not be loaded", "Sorry", MessageIcon::Information);
}

void showAbout()
{
    showMessage(mainWindow, aboutText, "About This Program", MessageIcon::Information);
}

}  // namespace

void onFileGiven(const char* path)
{
    if (!passesBusyGuard())
        return;
    std::string absolute;
    if (!absolutePath(path, absolute)) {
        // Windows cannot make absolute a path that is too long already.
        const std::size_t length = std::strlen(path);
        refuseGivenFile(path, length >= pathCapacity ? pathTooLongText(length) : "the path cannot be made absolute");
        return;
    }
    const std::string reason = whyNotSelectable(absolute);
    if (reason.empty())
        selectFile(absolute.c_str());
    else
        refuseGivenFile(absolute, reason);
}

void onCommand(int commandId)
{
    switch (commandId) {
    case IDM_OPEN:
        if (passesBusyGuard())
            chooseInputFile();
        break;
    case IDM_EXIT:
        postCloseRequest(mainWindow);
        break;
    case IDM_SPLIT:
        if (passesBothGuards())
            buildSplitPanel();
        break;
    case IDM_MERGE:
        if (passesBothGuards())
            buildMergePanel();
        break;
    case IDM_RECOVERY:
        toggleRecovery();
        break;
    case IDM_HOWTO:
        showHowToUse();
        break;
    case IDM_ABOUT:
        showAbout();
        break;
    case IDC_BY_COUNT:
        selectRadio(IDC_BY_COUNT, IDC_BY_SIZE);
        break;
    case IDC_BY_SIZE:
        selectRadio(IDC_BY_SIZE, IDC_BY_COUNT);
        break;
    case IDC_START_SPLIT:
        if (passesBothGuards())
            startSplitting();
        break;
    case IDC_START_MERGE:
        if (passesBothGuards())
            startMerging();
        break;
    default:  // the value box's notifications and every other id
        break;
    }
}
