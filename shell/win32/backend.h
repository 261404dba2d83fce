#pragma once
#include "shell/window_system.h"

#include <windows.h>

// What the files of the Win32 backend share. Handles cross window_system.h as opaque
// pointers; here they are the HWNDs and HFONTs they always were.

inline HWND asWindow(WindowHandle handle)
{
    return static_cast<HWND>(handle);
}

// Registers the class "WindowsApp" with windowProc; false when that fails.
bool registerWindowClass(HINSTANCE instance);
// Creates the main window, not yet visible, taking files dropped on it; its WM_CREATE runs
// onCreate. nullptr when no window could be made.
HWND createMainWindow(HINSTANCE instance);
