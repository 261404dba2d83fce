// The child controls of the main window: made from their table row, with their texts and
// the radio buttons' marks.
#include "shell/win32/backend.h"

namespace {

// A control id travels in the menu-handle argument of CreateWindowExA.
HMENU idAsMenu(int id)
{
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

}  // namespace

WindowHandle createControl(WindowHandle mainWindow, const ControlSpec& look)
{
    return CreateWindowExA(0, look.className, look.text, look.style, look.x, look.y, look.width, look.height,
                           asWindow(mainWindow), idAsMenu(look.id), GetModuleHandleA(nullptr), nullptr);
}

void destroyControl(WindowHandle control)
{
    DestroyWindow(asWindow(control));
}

void setControlText(WindowHandle control, const char* text)
{
    // A sent message: from another thread, Windows carries it out on the window thread
    // when that thread next takes messages, and this call waits until it has.
    SendMessageA(asWindow(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void readControlText(WindowHandle control, char* buffer, int capacity)
{
    if (capacity <= 0)
        return;
    buffer[0] = '\0';
    SendMessageA(asWindow(control), WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer));
}

void setRadioChecked(WindowHandle mainWindow, int controlId, bool checked)
{
    CheckDlgButton(asWindow(mainWindow), controlId, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool isRadioChecked(WindowHandle mainWindow, int controlId)
{
    return IsDlgButtonChecked(asWindow(mainWindow), controlId) != 0;
}
