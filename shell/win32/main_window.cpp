// The main window: its class, its window procedure, its menu bar, dropped files, and its end.
#include "shell/command_ids.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/win32/backend.h"

#include <shellapi.h>

#include <string>

namespace {

// Hands the first file of a drop to the shell. The drop is released first, so that a box
// the shell shows does not hold the program the files came from.
void onDropFiles(HDROP drop)
{
    std::string path;
    const UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    if (length > 0) {
        path.resize(length + 1);
        path.resize(DragQueryFileA(drop, 0, path.data(), length + 1));
    }
    DragFinish(drop);
    if (!path.empty())
        onFileGiven(path.c_str());
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SETFOCUS:
        // No default processing: no control is given the focus.
        return 0;
    case WM_CLOSE:
        // Never the default handling, which would destroy the window without asking.
        onClose();
        return 0;
    case WM_COMMAND:
        onCommand(LOWORD(wParam));
        return 0;
    case WM_DROPFILES:
        onDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

bool registerWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP_ICON));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP_ICON), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = mainWindowClass;
    return RegisterClassExA(&windowClass) != 0;
}

HWND createMainWindow(HINSTANCE instance)
{
    HWND window = CreateWindowExA(0, mainWindowClass, mainWindowTitle, WS_OVERLAPPEDWINDOW, mainWindowX, mainWindowY,
                                  mainWindowWidth, mainWindowHeight, nullptr, nullptr, instance, nullptr);
    // Files dropped from the desktop arrive as WM_DROPFILES.
    if (window != nullptr)
        DragAcceptFiles(window, TRUE);
    return window;
}

void buildMenuBar(WindowHandle mainWindow, const MenuItem* items, int itemCount)
{
    HMENU bar = CreateMenu();
    HMENU popup = nullptr;
    const char* popupTitle = nullptr;
    for (int i = 0; i < itemCount; ++i) {
        if (popup == nullptr || lstrcmpA(popupTitle, items[i].popupTitle) != 0) {
            popupTitle = items[i].popupTitle;
            popup = CreatePopupMenu();
            AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), popupTitle);
        }
        AppendMenuA(popup, MF_STRING | (items[i].checkable ? MF_UNCHECKED : 0u),
                    static_cast<UINT_PTR>(items[i].commandId), items[i].text);
    }
    SetMenu(asWindow(mainWindow), bar);
}

void setMenuItemChecked(WindowHandle mainWindow, int commandId, bool checked)
{
    CheckMenuItem(GetMenu(asWindow(mainWindow)), static_cast<UINT>(commandId),
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void postCloseRequest(WindowHandle mainWindow)
{
    PostMessageA(asWindow(mainWindow), WM_CLOSE, 0, 0);
}

void destroyMainWindow(WindowHandle mainWindow)
{
    DestroyWindow(asWindow(mainWindow));
}
