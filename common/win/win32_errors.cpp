#include "common/win/win32_errors.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace {

struct MappedError {
    DWORD win32Error;
    int errorNumber;
};

// The Win32 errors that have a C runtime error number of the same meaning.
const MappedError mappedErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
};

}  // namespace

int32_t errorNumberOfWin32Error(uint32_t win32Error)
{
    for (const MappedError& mapped : mappedErrors) {
        if (mapped.win32Error == win32Error)
            return mapped.errorNumber;
    }
    // Above INT32_MAX only a few status values lie, none that a file call returns.
    return win32Error <= INT32_MAX ? -static_cast<int32_t>(win32Error) : EIO;
}

std::string win32ErrorText(uint32_t win32Error)
{
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, win32Error,
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        --length;
    if (length == 0)
        return "Windows error " + std::to_string(win32Error);
    return std::string(text, length);
}
