#include "common/platform.h"

#include "common/win/win32_errors.h"

#include <windows.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

const char pathSeparator = '\\';
const char textLineEnd[] = "\r\n";

std::string volumeRootOf(const std::string& path)
{
    return path.substr(0, path.find('\\')) + "\\";
}

bool absolutePath(const std::string& path, std::string& absolute)
{
    char buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    if (length == 0 || length >= sizeof buffer)
        return false;
    absolute.assign(buffer, length);
    return true;
}

void ignoreFileSizeSignal() {}

int32_t directoryProblem(const std::string& path)
{
    struct _stat64 status {};
    if (_stat64(path.c_str(), &status) != 0)
        return errno;
    return (status.st_mode & _S_IFDIR) != 0 ? 0 : ENOTDIR;
}

bool standardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

int32_t lastSystemError()
{
    return errno;
}

std::string systemErrorText(int32_t error)
{
    if (error < 0)
        return win32ErrorText(static_cast<uint32_t>(-error));
    return std::strerror(error);
}
