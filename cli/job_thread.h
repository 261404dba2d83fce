#pragma once
#include <cstdint>
#include <thread>

// Starts `worker(argument)` on a thread of its own in `thread`. False, with the system's
// error number in `error`, when no thread could be started; the argument then still
// belongs to the caller. Its own file, so that a test can link one that always fails.
bool startJobThread(std::thread& thread, uint32_t (*worker)(void*), void* argument, int& error);
