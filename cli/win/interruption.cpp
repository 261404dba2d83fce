#include "cli/interruption.h"

#include "cli/console.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

// Set by the console's control handler, which the system runs on a thread of its own.
std::atomic<int> interruption{0};
// Set by a Ctrl-C or Ctrl-Break, and by the job's thread when the job has ended.
HANDLE followerEvent = nullptr;

BOOL WINAPI onConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    int none = 0;
    interruption.compare_exchange_strong(none, event == CTRL_C_EVENT ? SIGINT : SIGBREAK);
    SetEvent(followerEvent);
    return TRUE;  // handled: the process goes on until the job has stopped
}

}  // namespace

void holdInterruptions()
{
    if (followerEvent == nullptr)
        followerEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void releaseInterruptions()
{
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

// The console sends no signal when its size changes, so its width is read anew each time.
int waitForInterruption(int milliseconds, bool& resized)
{
    resized = true;
    if (followerEvent != nullptr)
        WaitForSingleObject(followerEvent, static_cast<DWORD>(milliseconds));
    return interruption.load();
}

void wakeFollower()
{
    if (followerEvent != nullptr)
        SetEvent(followerEvent);
}

void endByInterruption(int)
{
    restoreConsole();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

int terminalColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &information))
        return 0;
    return information.srWindow.Right - information.srWindow.Left + 1;
}
