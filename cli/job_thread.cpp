/*
 * Starts the job's thread, turning std::thread's system_error into false and its error number.
 */
#include "cli/job_thread.h"

#include <system_error>

bool startJobThread(std::thread& thread, uint32_t (*worker)(void*), void* argument, int& error)
{
    try {
        thread = std::thread(worker, argument);
        return true;
    } catch (const std::system_error& failure) {
        error = failure.code().value();
        return false;
    }
}
