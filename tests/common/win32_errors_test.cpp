// How a Win32 error is carried and told: the errors with a C runtime number of the same
// meaning read as that number, every other keeps its own number and the system's words.

#include "common/platform.h"
#include "common/system_file_calls.h"
#include "common/win/win32_errors.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct Win32Error {
    const char* name;
    uint32_t win32Error;
    int32_t carried;  // the number the program carries
};

class Win32ErrorTest : public ::testing::TestWithParam<Win32Error> {};

TEST_P(Win32ErrorTest, IsCarriedAndToldTruthfully)
{
    const Win32Error& error = GetParam();
    EXPECT_EQ(errorNumberOfWin32Error(error.win32Error), error.carried);
    const std::string text = systemErrorText(error.carried);
    if (error.carried > 0) {
        EXPECT_EQ(text, std::strerror(error.carried));
        return;
    }
    // The system's own words: not the generic text, and no line end left at the end.
    EXPECT_EQ(text, win32ErrorText(error.win32Error));
    EXPECT_NE(text, std::strerror(EIO));
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    EXPECT_EQ(text.find("Windows error"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Mapping, Win32ErrorTest,
                         ::testing::Values(Win32Error{"FileNotFound", ERROR_FILE_NOT_FOUND, ENOENT},
                                           Win32Error{"PathNotFound", ERROR_PATH_NOT_FOUND, ENOENT},
                                           Win32Error{"InvalidName", ERROR_INVALID_NAME, ENOENT},
                                           Win32Error{"AccessDenied", ERROR_ACCESS_DENIED, EACCES},
                                           Win32Error{"SharingViolation", ERROR_SHARING_VIOLATION, EACCES},
                                           Win32Error{"LockViolation", ERROR_LOCK_VIOLATION, EACCES},
                                           Win32Error{"FileExists", ERROR_FILE_EXISTS, EEXIST},
                                           Win32Error{"AlreadyExists", ERROR_ALREADY_EXISTS, EEXIST},
                                           Win32Error{"DiskFull", ERROR_DISK_FULL, ENOSPC},
                                           Win32Error{"HandleDiskFull", ERROR_HANDLE_DISK_FULL, ENOSPC},
                                           Win32Error{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
                                           Win32Error{"WriteProtected", ERROR_WRITE_PROTECT, -ERROR_WRITE_PROTECT},
                                           Win32Error{"DriveNotReady", ERROR_NOT_READY, -ERROR_NOT_READY}),
                         [](const ::testing::TestParamInfo<Win32Error>& info) { return std::string(info.param.name); });

TEST(Win32ErrorText, IsTheErrorsNumberWhenTheSystemHasNoWords)
{
    EXPECT_EQ(win32ErrorText(0x2000BEEF), "Windows error 536919791");
    EXPECT_EQ(systemErrorText(-0x2000BEEF), "Windows error 536919791");
}

// The Win32 calls behind the rows leave the error of their failure, as the program carries
// it, for lastSystemError.
TEST(Win32FileCalls, LeaveTheErrorOfTheirFailure)
{
    TempDir dir;
    const std::string missing = dir.path("missing.bin");
    const std::string taken = dir.path("taken.bin");
    writeFile(taken, "x");

    errno = 0;
    EXPECT_FALSE(removeName(missing));
    EXPECT_EQ(lastSystemError(), ENOENT);
    errno = 0;
    EXPECT_FALSE(openToRead(missing).isOpen());
    EXPECT_EQ(lastSystemError(), ENOENT);
    errno = 0;
    EXPECT_FALSE(openToWrite(taken, true).isOpen());
    EXPECT_EQ(lastSystemError(), EEXIST);
    errno = 0;
    EXPECT_FALSE(openToWrite(dir.path("no-such-dir") + "\\new.bin", false).isOpen());
    EXPECT_EQ(lastSystemError(), ENOENT);
}

}  // namespace
