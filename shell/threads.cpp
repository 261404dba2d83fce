// The thread helpers of window_system.h, written once over the standard library for every
// backend. A backend that must start or pace threads its own way (the unit tests' fake
// does) defines both functions itself; this object file is then never linked.
#include "shell/window_system.h"

#include <chrono>
#include <system_error>
#include <thread>

bool startThread(uint32_t (*procedure)(void*), void* argument)
{
    try {
        std::thread(procedure, argument).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void sleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
