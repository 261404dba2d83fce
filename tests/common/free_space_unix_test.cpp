#include "common/platform.h"
#include "common/system_file_calls.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <fstream>
#include <string>

namespace {

// True when /proc says this process holds CAP_SYS_RESOURCE, which lets it fill the
// blocks a file system keeps in reserve.
bool holdsSysResource()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> 24 & 1) != 0;
    }
    return false;
}

// A user id of 0 without the capability (as in many containers) may not write the
// reserved blocks, so they must not count as free.
TEST(FreeSpace, CountsReservedBlocksOnlyForAProcessThatMayUseThem)
{
    TempDir dir;
    const std::string root = volumeRootOf(dir.path("file.bin"));
    struct statvfs volume {};
    ASSERT_EQ(statvfs(root.c_str(), &volume), 0);
    uint64_t freeBytes = 0;
    ASSERT_TRUE(freeBytesOf(root, freeBytes));
    const uint64_t available = volume.f_bavail * volume.f_frsize;
    const uint64_t withReserve = volume.f_bfree * volume.f_frsize;
    // Other programs write beside the test: allow 64 MiB of drift either way.
    const uint64_t expected = holdsSysResource() ? withReserve : available;
    const uint64_t drift = 64ull << 20;
    EXPECT_LE(freeBytes, expected + drift);
    EXPECT_GE(freeBytes + drift, expected);
    if (withReserve - available > 2 * drift && !holdsSysResource()) {
        EXPECT_LT(freeBytes, withReserve - drift);
    }
}

}  // namespace
