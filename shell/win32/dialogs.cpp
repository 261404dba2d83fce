// Modal boxes and the open dialog, owned by the main window.
#include "shell/win32/backend.h"

#include <commdlg.h>

#include <cstddef>

namespace {

UINT iconStyle(MessageIcon icon)
{
    return icon == MessageIcon::Exclamation ? MB_ICONEXCLAMATION : MB_ICONINFORMATION;
}

// The structure without its trailing reserved fields, as the pre-2000 dialogs know it:
// 76 bytes in a 32-bit build, 136 in a 64-bit one.
constexpr DWORD openDialogStructSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR);

// One filter, shown as "All Files (*.*)" and matching every file; the list ends with an
// empty entry, hence the extra NUL after the one the literal supplies.
constexpr char allFilesFilter[] = "All Files (*.*)\0*.*\0";
static_assert(sizeof allFilesFilter == 21);

constexpr DWORD openDialogFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
static_assert(openDialogFlags == 0x00081004);

}  // namespace

void showMessage(WindowHandle owner, const char* text, const char* caption, MessageIcon icon)
{
    MessageBoxA(asWindow(owner), text, caption, iconStyle(icon));
}

bool askYesNo(WindowHandle owner, const char* text, const char* caption)
{
    return MessageBoxA(asWindow(owner), text, caption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

bool runOpenDialog(WindowHandle owner, char* path)
{
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = openDialogStructSize;
    dialog.hwndOwner = asWindow(owner);
    dialog.lpstrFilter = allFilesFilter;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = openDialogFlags;
    dialog.lpstrDefExt = "txt";
    return GetOpenFileNameA(&dialog) != 0;
}
