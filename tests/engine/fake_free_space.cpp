#include "fake_free_space.h"

#include "common/system_file_calls.h"

FakeVolume fakeVolume;

// Linked ahead of the platform's own, as the free-space row's platform function.
namespace platformCalls {

bool freeBytesOf(const std::string& volumeRoot, uint64_t& freeBytes)
{
    fakeVolume.lastRootAsked = volumeRoot;
    if (!fakeVolume.answers)
        return false;
    freeBytes = fakeVolume.freeBytes;
    return true;
}

}  // namespace platformCalls
