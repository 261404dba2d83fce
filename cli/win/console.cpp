#include "cli/console.h"

#include <windows.h>

#include <cstdlib>

namespace {

// The console's output code page before useUtf8Console; 0 while it was not changed.
UINT earlierCodePage = 0;

}  // namespace

void useUtf8Console()
{
    const UINT codePage = GetConsoleOutputCP();
    // No console (output to a pipe or file only), or one already in UTF-8.
    if (codePage == 0 || codePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        return;
    earlierCodePage = codePage;
    std::atexit(restoreConsole);
}

void restoreConsole()
{
    if (earlierCodePage != 0)
        SetConsoleOutputCP(earlierCodePage);
    earlierCodePage = 0;
}
