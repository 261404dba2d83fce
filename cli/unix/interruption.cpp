#include "cli/interruption.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace {

sigset_t heldSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGWINCH})
        sigaddset(&set, signalNumber);
    return set;
}

}  // namespace

void holdInterruptions()
{
    const sigset_t set = heldSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void releaseInterruptions()
{
    const sigset_t set = heldSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int waitForInterruption(int milliseconds, bool& resized)
{
    const sigset_t set = heldSignals();
    const timespec timeout{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    const int signalNumber = sigtimedwait(&set, nullptr, &timeout);
    if (signalNumber == SIGWINCH) {
        resized = true;
        return 0;
    }
    return signalNumber > 0 ? signalNumber : 0;
}

void endByInterruption(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    releaseInterruptions();
    raise(signalNumber);
    std::_Exit(128 + signalNumber);  // only if the signal's default action does not end us
}

int terminalColumns()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}
