#include "common/system_file_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>

namespace {

// O_NONBLOCK makes the open of a FIFO or device return at once instead of waiting for the
// other side; such a file is then refused by its kind. On a regular file the flag has no
// effect, so it is left set rather than cleared with one more call.
constexpr int neverBlock = O_NONBLOCK | O_CLOEXEC;

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISLNK(mode))
        return FileKind::SymbolicLink;
    return FileKind::Other;
}

void describe(const struct stat& status, FileFacts& facts)
{
    facts.kind = kindOf(status.st_mode);
    facts.links = static_cast<uint64_t>(status.st_nlink);
    facts.length = static_cast<int64_t>(status.st_size);
    facts.identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace

// The platform's own calls, declared only where their rows are defined
// (common/system_file_calls.cpp): the program reaches them through the rows alone.
namespace platformCalls {

SystemFile openToRead(const std::string& path)
{
    SystemFile file;
    file.descriptor = ::open(path.c_str(), O_RDONLY | neverBlock);
    return file;
}

SystemFile openToWrite(const std::string& path, bool createNew)
{
    const int exclusive = createNew ? O_EXCL : 0;
    SystemFile file;
    file.descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | neverBlock | exclusive, 0666);
    return file;
}

bool factsOfOpenFile(SystemFile file, FileFacts& facts)
{
    struct stat status {};
    if (::fstat(file.descriptor, &status) != 0)
        return false;
    describe(status, facts);
    return true;
}

bool factsOfName(const std::string& path, FileFacts& facts)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        facts = {};
        return errno == ENOENT || errno == ENOTDIR;
    }
    describe(status, facts);
    return true;
}

bool removeName(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

// renameat2 refuses a taken name; where the file system cannot do that (EINVAL), a hard
// link does the same, and the old name is then removed.
bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

int64_t readOnce(SystemFile file, char* buffer, int64_t count)
{
    return static_cast<int64_t>(::read(file.descriptor, buffer, static_cast<size_t>(count)));
}

int64_t writeOnce(SystemFile file, const char* bytes, int64_t count)
{
    return static_cast<int64_t>(::write(file.descriptor, bytes, static_cast<size_t>(count)));
}

bool cutToZero(SystemFile file)
{
    return ::ftruncate(file.descriptor, 0) == 0;
}

int64_t copyRangeOnce(SystemFile source, SystemFile destination, int64_t count)
{
    const ssize_t copied =
        ::copy_file_range(source.descriptor, nullptr, destination.descriptor, nullptr, static_cast<size_t>(count), 0);
    return copied < 0 ? -1 : static_cast<int64_t>(copied);
}

bool seekOnce(SystemFile file, int64_t position)
{
    return ::lseek(file.descriptor, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

bool closeOnce(SystemFile file)
{
    return ::close(file.descriptor) == 0;
}

// readdir leaves errno alone at the end of the folder and sets it on a failure.
bool namesInFolder(const std::string& folder, const NamePattern& pattern, int64_t limit,
                   std::vector<std::string>& names)
{
    names.clear();
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return false;
    errno = 0;
    while (static_cast<int64_t>(names.size()) < limit) {
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr)
            break;
        if (pattern.matches(entry->d_name))
            names.push_back(entry->d_name);
    }
    const int error = errno;
    ::closedir(listing);
    errno = error;
    return error == 0;
}

}  // namespace platformCalls
