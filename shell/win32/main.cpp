// The program's entry point: the main window, then its message loop.
#include "shell/shell.h"
#include "shell/win32/backend.h"

#include <cstdlib>

namespace {

int runMessageLoop()
{
    // No IsDialogMessage: Tab does not move between the controls, Enter presses nothing.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    if (!registerWindowClass(instance))
        return 0;
    HWND window = createMainWindow(instance);
    if (window == nullptr) {
        MessageBoxA(nullptr, "Window Creation Failed!", "Error!", MB_ICONEXCLAMATION);
        return 0;
    }
    onStartup();
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // The program's one optional argument, a file, as the C runtime has parsed the command
    // line; any further arguments are left unused, as further dropped files are.
    if (__argc > 1)
        onFileGiven(__argv[1]);
    return runMessageLoop();
}
