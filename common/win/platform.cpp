/*
 * Windows side of the platform layer: backslash and CRLF, paths through Win32, directory and
 * console checks, error text for C runtime numbers and negated Win32 errors, and a conversion of a
 * name from the system's ANSI code page to UTF-8.
 */
#include "common/platform.h"

#include "common/win/win32_errors.h"

#include <windows.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

const char pathSeparator = '\\';
const char textLineEnd[] = "\r\n";

std::string volumeRootOf(const std::string& path)
{
    // Keeps what precedes the first backslash: "C:\a\b" gives "C:\", and a path without one gives
    // itself plus a backslash.
    return path.substr(0, path.find('\\')) + "\\";
}

bool absolutePath(const std::string& path, std::string& absolute)
{
    char buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    // A length of sizeof buffer or more is the size needed, not written, so the path did not fit.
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

namespace {

// The ANSI code page of the system's locale, 0 when it cannot be learnt.
UINT systemAnsiCodePage()
{
    // The locale by its name: Wine answers LOCALE_NAME_SYSTEM_DEFAULT itself with an error.
    WCHAR locale[LOCALE_NAME_MAX_LENGTH];
    if (GetSystemDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) == 0)
        return 0;
    DWORD codePage = 0;
    // With LOCALE_RETURN_NUMBER the answer is a DWORD in the buffer, whose size counts WCHARs: 4 /
    // 2 = 2.
    const int got = GetLocaleInfoEx(locale, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                                    reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(WCHAR));
    return got == 0 ? 0 : static_cast<UINT>(codePage);
}

}  // namespace

bool nameFromAnsiCodePage(const std::string& name, std::string& utf8)
{
    const UINT codePage = systemAnsiCodePage();
    if (codePage == 0 || codePage == CP_UTF8 || name.empty() || name.size() > INT_MAX / 4)
        return false;
    const int nameLength = static_cast<int>(name.size());
    std::wstring wide(name.size(), L'\0');
    const int wideLength =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name.data(), nameLength, wide.data(), nameLength);
    if (wideLength <= 0)
        return false;
    // Three bytes per UTF-16 unit always suffice: a BMP unit needs at most 3, a surrogate pair 4
    // for its 2 units.
    utf8.assign(static_cast<std::size_t>(wideLength) * 3, '\0');
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(),
                                               static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(utf8Length > 0 ? static_cast<std::size_t>(utf8Length) : 0);
    return utf8Length > 0;
}
