#include "cli/interruption.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace {

// Sent by the job's thread to the thread that follows the job. It has a handler that does
// nothing, so that one still pending when the hold ends (the follower had already seen the
// end) is harmless; a signal left at its default action would end the process.
int wakeSignal()
{
    return SIGRTMIN;
}

pthread_t follower;

void onWake(int) {}

sigset_t heldSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, wakeSignal()})
        sigaddset(&set, signalNumber);
    return set;
}

}  // namespace

void holdInterruptions()
{
    struct sigaction action {};
    action.sa_handler = onWake;
    sigemptyset(&action.sa_mask);
    sigaction(wakeSignal(), &action, nullptr);
    follower = pthread_self();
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
    return signalNumber > 0 && signalNumber != wakeSignal() ? signalNumber : 0;
}

void wakeFollower()
{
    pthread_kill(follower, wakeSignal());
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
