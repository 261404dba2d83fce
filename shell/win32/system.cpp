// What the backend asks of the system beyond the window: the program's own path, and the
// desktop's program for a file. A Windows window program has no terminal, and no second
// folder for its guide.
#include "shell/win32/backend.h"

#include <shellapi.h>

void reportOnTerminal(const char*)
{
    // The status text alone tells the user.
}

void openWithDesktop(const char* path)
{
    ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWDEFAULT);
}

bool executablePath(char* buffer, int capacity)
{
    const DWORD length = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(capacity));
    // A length equal to the capacity means the path was cut short.
    return length != 0 && length != static_cast<DWORD>(capacity);
}

bool fallbackHelpFolder(char*, int)
{
    // A Windows program's guide lives beside it or nowhere.
    return false;
}
