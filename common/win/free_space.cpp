/*
 * Reports a volume's free bytes through GetDiskFreeSpaceExA, taking the total free on the volume,
 * not the caller's quota.
 */
#include "common/system_file_calls.h"

#include <windows.h>

namespace platformCalls {

bool freeBytesOf(const std::string& volumeRoot, uint64_t& freeBytes)
{
    ULARGE_INTEGER totalFree{};
    if (GetDiskFreeSpaceExA(volumeRoot.c_str(), nullptr, nullptr, &totalFree) == 0)
        return false;
    freeBytes = totalFree.QuadPart;
    return true;
}

}  // namespace platformCalls
