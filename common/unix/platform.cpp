/*
 * POSIX side of the platform layer: the separator and line end, path helpers built on the working
 * directory, directory and terminal checks, and errno with its text from strerror.
 */
#include "common/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

const char pathSeparator = '/';
const char textLineEnd[] = "\n";

std::string volumeRootOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // The root keeps the trailing slash: "/a/b/c" gives "/a/b/", and a name with no slash gives
    // ".".
    return path.substr(0, slash + 1);
}

bool absolutePath(const std::string& path, std::string& absolute)
{
    if (!path.empty() && path[0] == '/') {
        absolute = path;
        return true;
    }
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) == nullptr)
        return false;
    // A relative path is joined to the working directory unchanged, so "." and ".." parts stay in
    // it.
    absolute = std::string(directory) + "/" + path;
    return true;
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

int32_t directoryProblem(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

int32_t lastSystemError()
{
    return errno;
}

std::string systemErrorText(int32_t error)
{
    return std::strerror(error);
}

bool nameFromAnsiCodePage(const std::string&, std::string&)
{
    return false;
}
