/*
 * Drives the program from another process through Win32. launchApp starts it and polls until it
 * finds a visible main window with the expected process, class and title; the other functions then
 * post commands, read and set control texts and inspect controls through that window handle. Text
 * and button queries use SendMessageTimeoutA, so a busy program cannot block the driver
 * indefinitely. endApp is the cleanup path: it closes the process handle and clears the
 * RunningApp.
 */
#include "app_control.h"

#include "support/program_texts.h"

#include <shlobj.h>

#include <vector>

namespace {

// The longest wait for each sent message; a reply that does not come in time counts as no text.
constexpr UINT messageTimeoutMs = 5000;

struct WindowSearch {
    DWORD processId;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first window of the process that has the expected class
// and title.
BOOL CALLBACK matchMainWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner != search->processId || lstrcmpA(className, windowClassText) != 0 ||
        windowText(window) != windowTitleText)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND findMainWindow(DWORD processId)
{
    WindowSearch search = {processId, nullptr};
    EnumWindows(matchMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

bool launchApp(const std::string& executable, const std::string& directory, RunningApp& app,
               const std::string& argument)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // The executable is quoted as the first token, so a path with spaces stays one argument.
    std::string line = "\"" + executable + "\"";
    if (!argument.empty())
        line += " \"" + argument + "\"";
    // CreateProcessA may write to its command line, so it gets a writable, NUL-terminated copy.
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    if (!CreateProcessA(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                        &startup, &started))
        return false;
    // The thread handle is not used; only the process handle is kept in app.
    CloseHandle(started.hThread);
    app.process = started.hProcess;
    app.processId = started.dwProcessId;
    // Checked again on each poll, because the window can exist before it is shown.
    return waitUntil([&] {
        app.window = findMainWindow(app.processId);
        return app.window != nullptr && IsWindowVisible(app.window);
    });
}

bool isRunning(const RunningApp& app)
{
    return app.process != nullptr && WaitForSingleObject(app.process, 0) == WAIT_TIMEOUT;
}

bool waitForExit(const RunningApp& app, DWORD& exitCode, int timeoutMs)
{
    if (WaitForSingleObject(app.process, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
        return false;
    return GetExitCodeProcess(app.process, &exitCode) != 0;
}

void endApp(RunningApp& app)
{
    if (app.process == nullptr)
        return;
    if (isRunning(app)) {
        postCommand(app, 102);  // File > Exit: closes at once when idle
        DWORD exitCode = 0;
        if (!waitForExit(app, exitCode, 3000))
            TerminateProcess(app.process, 1);
        // Waits for the terminated process to end before its handle is closed.
        WaitForSingleObject(app.process, 5000);
    }
    CloseHandle(app.process);
    // Cleared so that a second endApp returns at once.
    app = RunningApp{};
}

void postCommand(const RunningApp& app, int commandId)
{
    PostMessageA(app.window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}

void postClose(const RunningApp& app)
{
    PostMessageA(app.window, WM_CLOSE, 0, 0);
}

bool dropFiles(const RunningApp& app, const std::vector<std::string>& files)
{
    // DROPFILES, then each name with its NUL, then one more NUL.
    std::vector<char> list(sizeof(DROPFILES), '\0');
    auto* header = reinterpret_cast<DROPFILES*>(list.data());
    // The names start right after the header and are ANSI strings, since fWide is FALSE.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    for (const std::string& file : files) {
        list.insert(list.end(), file.begin(), file.end());
        list.push_back('\0');
    }
    list.push_back('\0');
    // Fixed memory of the program's own: the handle is the address, as GMEM_FIXED makes it.
    void* remote = VirtualAllocEx(app.process, nullptr, list.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr)
        return false;
    SIZE_T written = 0;
    if (!WriteProcessMemory(app.process, remote, list.data(), list.size(), &written) || written != list.size())
        return false;
    return PostMessageA(app.window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) != 0;
}

HWND control(const RunningApp& app, int controlId)
{
    return GetDlgItem(app.window, controlId);
}

std::string windowText(HWND window)
{
    char text[1024] = {};
    DWORD_PTR copied = 0;
    if (window == nullptr || !SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                                  SMTO_NORMAL, messageTimeoutMs, &copied))
        return "<no text>";
    // copied is the length that WM_GETTEXT returned, so the string stops before the terminating
    // NUL; longer texts are cut at 1023 characters.
    return std::string(text, copied);
}

void setWindowText(HWND window, const std::string& text)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, messageTimeoutMs,
                        &result);
}

std::string statusText(const RunningApp& app)
{
    // 111 is IDC_STATUS.
    return windowText(control(app, 111));
}

bool waitForStatus(const RunningApp& app, const std::string& expected, int timeoutMs)
{
    return waitUntil([&] { return statusText(app) == expected; }, timeoutMs);
}

bool isButtonChecked(const RunningApp& app, int controlId)
{
    DWORD_PTR state = 0;
    SendMessageTimeoutA(control(app, controlId), BM_GETCHECK, 0, 0, SMTO_NORMAL, messageTimeoutMs, &state);
    // state stays 0 when the message times out, so an unresponsive button reads as unchecked.
    return state == BST_CHECKED;
}

bool readControlLook(const RunningApp& app, int controlId, ControlLook& look)
{
    HWND child = control(app, controlId);
    if (child == nullptr)
        return false;
    char className[64] = {};
    GetClassNameA(child, className, sizeof className);
    look.className = className;
    look.text = windowText(child);
    look.style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    GetWindowRect(child, &look.rect);
    // Converts both corners of the screen rectangle into the main window's client coordinates.
    MapWindowPoints(nullptr, app.window, reinterpret_cast<POINT*>(&look.rect), 2);
    return true;
}
