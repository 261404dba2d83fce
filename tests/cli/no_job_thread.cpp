// The command line's thread start as it goes when the system has no thread to give (a
// process limit, low memory): linked in place of cli/job_thread.cpp.
#include "cli/job_thread.h"

#include <cerrno>

bool startJobThread(std::thread&, uint32_t (*)(void*), void*, int& error)
{
    error = EAGAIN;
    return false;
}
