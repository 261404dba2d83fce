/*
 * Makes, reads and inspects the files the scenarios work with through Win32 file calls, and checks
 * the part sets a split leaves behind. patternBytes gives reproducible content, and the write and
 * read helpers move a whole file in one call. highestPartNumber and expectPartSet find and verify
 * the numbered part files and the info file by the naming rule in partName.
 */
#include "disk_files.h"

#include "checks.h"

#include <windows.h>

#include <algorithm>

Bytes patternBytes(std::size_t size, unsigned seed)
{
    Bytes bytes(size);
    // Each byte is the top 8 bits of a linear congruential step, so equal seeds give equal bytes.
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

bool writeFile(const std::string& path, const Bytes& content)
{
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps other handles out during
    // the write.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL wrote =
        content.empty() || WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    return wrote && written == content.size();
}

bool readFile(const std::string& path, Bytes& content)
{
    // Shares reading and writing, so the file can be read while another handle still has it open.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool read = GetFileSizeEx(file, &size) != 0;
    // The buffer is sized from the file; if the size query fails, it is emptied and false is
    // returned.
    content.assign(read ? static_cast<std::size_t>(size.QuadPart) : 0, 0);
    DWORD got = 0;
    if (read && !content.empty())
        read =
            ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr) && got == content.size();
    CloseHandle(file);
    return read;
}

bool makeSparseFile(const std::string& path, uint64_t size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer past the end and setting the end there gives the file its length without
    // writing any data.
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return sized;
}

bool fileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool deleteFile(const std::string& path)
{
    return DeleteFileA(path.c_str()) != 0;
}

bool makeDirectory(const std::string& path)
{
    // An existing directory counts as success, so the same directory may be made twice.
    return CreateDirectoryA(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

namespace {

std::string partName(const std::string& baseName, uint64_t number)
{
    return baseName + "_part" + std::to_string(number) + ".qv";
}

std::string decodedInfoRecord(const Bytes& stored)
{
    std::string record;
    for (const unsigned char byte : stored)
        record += static_cast<char>(byte ^ 0x80);
    return record;
}

}  // namespace

uint64_t highestPartNumber(const std::string& baseName)
{
    // Part 1 is checked first; without it the set counts as empty, even if higher parts exist.
    if (!fileExists(partName(baseName, 1)))
        return 0;
    uint64_t present = 1;
    uint64_t absent = 2;
    // Doubling finds a bound. For example, with parts 1 to 5 on disk, parts 2 and 4 exist and part
    // 8 does not, leaving present at 4 and absent at 8.
    while (fileExists(partName(baseName, absent))) {
        present = absent;
        absent *= 2;
    }
    // Bisection keeps present existing and absent missing. With 4 and 8 it tries 6, which is
    // missing, then 5, which exists, and returns 5.
    while (absent - present > 1) {
        const uint64_t middle = present + (absent - present) / 2;
        (fileExists(partName(baseName, middle)) ? present : absent) = middle;
    }
    return present;
}

bool expectPartSet(const std::string& baseName, const std::string& extension, const Bytes& original, uint32_t partSize,
                   const std::string& what)
{
    // Rounded up: 2500 bytes in 1024-byte parts make 3 parts, the last of 452 bytes. An empty
    // original gives 0 parts, so only the missing part 1 and the info record are checked.
    const std::size_t partCount = (original.size() + partSize - 1) / partSize;
    bool passed = true;
    for (std::size_t n = 1; n <= partCount; ++n) {
        const std::size_t start = (n - 1) * partSize;
        const std::size_t length = std::min<std::size_t>(partSize, original.size() - start);
        const Bytes expected(original.begin() + static_cast<std::ptrdiff_t>(start),
                             original.begin() + static_cast<std::ptrdiff_t>(start + length));
        Bytes actual;
        const std::string name = partName(baseName, n);
        passed = expect(readFile(name, actual) && actual == expected,
                        what + ": " + name + " holds its " + std::to_string(length) + " bytes") &&
                 passed;
    }
    passed = expect(!fileExists(partName(baseName, partCount + 1)),
                    what + ": no part after number " + std::to_string(partCount)) &&
             passed;
    Bytes info;
    // The expected record is the fixed text followed by the part count, the extension and the
    // original size; for example 3, ".tar" and 2500 give "3.tar.2500" after the fixed text.
    const std::string record = std::string("Quorvanteline v 1.0.") + std::to_string(partCount) + extension + "." +
                               std::to_string(original.size());
    // A missing info file fails the set without any comparison.
    if (expect(readFile(baseName + "_part0.qvo", info), what + ": the info file exists"))
        passed = expectText(decodedInfoRecord(info), record, what + ": the decoded info record") && passed;
    else
        passed = false;
    return passed;
}
