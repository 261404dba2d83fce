#include "common/system_file_calls.h"

#include <linux/capability.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// True when this process may fill the blocks the file system keeps in reserve: ext4 lets
// only a process with CAP_SYS_RESOURCE do so (besides its configured reserve user and
// group, which this check leaves out and so counts too little, never too much). A user id
// of 0 alone does not give the capability, as in a container that drops it.
bool mayUseReservedBlocks()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(CAP_SYS_RESOURCE)].effective & CAP_TO_MASK(CAP_SYS_RESOURCE)) != 0;
}

}  // namespace

namespace platformCalls {

bool freeBytesOf(const std::string& volumeRoot, uint64_t& freeBytes)
{
    struct statvfs volume {};
    if (statvfs(volumeRoot.c_str(), &volume) != 0)
        return false;
    const uint64_t blocks = mayUseReservedBlocks() ? volume.f_bfree : volume.f_bavail;
    freeBytes = blocks * static_cast<uint64_t>(volume.f_frsize);
    return true;
}

}  // namespace platformCalls
