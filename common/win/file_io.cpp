#include "common/system_file_calls.h"
#include "common/win/win32_errors.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>

namespace {

// The CRT moves at most INT_MAX bytes in one call.
unsigned int callSize(int64_t count)
{
    return static_cast<unsigned int>(count > INT_MAX ? INT_MAX : count);
}

// Leaves the last failed Win32 call's error in errno, as the program carries it
// (win32_errors.h), so that every failure of these calls is read the same way.
void setErrnoFromLastError()
{
    errno = errorNumberOfWin32Error(GetLastError());
}

// Opens with CreateFileA and hands the handle to the C runtime. A reparse point (a
// symbolic link or junction) is opened itself, never followed, when writing.
SystemFile openThroughWin32(const std::string& path, DWORD access, DWORD disposition, DWORD flags, int crtFlags)
{
    const HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    SystemFile file;
    if (handle == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return file;
    }
    file.descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), crtFlags | _O_BINARY);
    if (file.descriptor < 0)
        CloseHandle(handle);
    return file;
}

FileKind kindOfAttributes(DWORD attributes)
{
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return FileKind::SymbolicLink;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileKind::Directory;
    return FileKind::Regular;
}

}  // namespace

// The platform's own calls, declared only where their rows are defined
// (common/system_file_calls.cpp): the program reaches them through the rows alone.
namespace platformCalls {

SystemFile openToRead(const std::string& path)
{
    return openThroughWin32(path, GENERIC_READ, OPEN_EXISTING, 0, _O_RDONLY);
}

SystemFile openToWrite(const std::string& path, bool createNew)
{
    return openThroughWin32(path, GENERIC_WRITE, createNew ? CREATE_NEW : OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT,
                            _O_WRONLY);
}

// A file that is not on a disk (a pipe, a console, a device) is of kind Other, whatever
// its attributes say.
bool factsOfOpenFile(SystemFile file, FileFacts& facts)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        facts = {FileKind::Other, 1, 0, {}};
        return true;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        setErrnoFromLastError();
        return false;
    }
    facts.kind = kindOfAttributes(information.dwFileAttributes);
    facts.links = information.nNumberOfLinks;
    facts.length =
        static_cast<int64_t>((static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
    facts.identity = {information.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    return true;
}

bool factsOfName(const std::string& path, FileFacts& facts)
{
    facts = {};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        setErrnoFromLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    facts.kind = kindOfAttributes(data.dwFileAttributes);
    facts.links = 1;
    facts.length = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return true;
}

// DeleteFileA removes a file, or a symbolic link to a file as the link itself; it never
// removes a directory.
bool removeName(const std::string& path)
{
    if (DeleteFileA(path.c_str()))
        return true;
    setErrnoFromLastError();
    return false;
}

// Without MOVEFILE_REPLACE_EXISTING, MoveFileExA fails when the new name is taken.
bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (MoveFileExA(from.c_str(), to.c_str(), 0))
        return true;
    setErrnoFromLastError();
    return false;
}

int64_t readOnce(SystemFile file, char* buffer, int64_t count)
{
    return ::_read(file.descriptor, buffer, callSize(count));
}

int64_t writeOnce(SystemFile file, const char* bytes, int64_t count)
{
    return ::_write(file.descriptor, bytes, callSize(count));
}

bool cutToZero(SystemFile file)
{
    return ::_chsize_s(file.descriptor, 0) == 0;
}

int64_t copyRangeOnce(SystemFile, SystemFile, int64_t)
{
    errno = ENOSYS;
    return -1;  // no such call for two open files: every copy goes through the buffer
}

bool seekOnce(SystemFile file, int64_t position)
{
    return ::_lseeki64(file.descriptor, position, SEEK_SET) == position;
}

bool closeOnce(SystemFile file)
{
    return ::_close(file.descriptor) == 0;
}

// The program runs with a UTF-8 active code page, so the A calls give the names in UTF-8.
// An empty folder has no "*" match at all (ERROR_FILE_NOT_FOUND), which is not a failure.
bool namesInFolder(const std::string& folder, const NamePattern& pattern, int64_t limit,
                   std::vector<std::string>& names)
{
    names.clear();
    WIN32_FIND_DATAA entry;
    const bool endsInSeparator = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    const HANDLE listing = FindFirstFileA((folder + (endsInSeparator ? "*" : "\\*")).c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return true;
        setErrnoFromLastError();
        return false;
    }
    bool more = true;
    while (more && static_cast<int64_t>(names.size()) < limit) {
        if (pattern.matches(entry.cFileName))
            names.push_back(entry.cFileName);
        more = FindNextFileA(listing, &entry) != 0;
    }
    const bool failed = more == false && GetLastError() != ERROR_NO_MORE_FILES;
    if (failed)
        setErrnoFromLastError();
    FindClose(listing);
    return !failed;
}

}  // namespace platformCalls
