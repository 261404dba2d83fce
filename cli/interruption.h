#pragma once

// How the command line meets the signals that interrupt a job (SIGINT, SIGTERM, SIGHUP;
// Ctrl-C and Ctrl-Break on Windows) and a change of the terminal's size. While a job runs
// they are held: no thread is stopped in the middle of a step; the thread that follows
// the job takes them in waitForInterruption, asks the job to stop and waits for it, and
// only then is the process ended as the signal would have ended it.
// One implementation per platform (unix/interruption.cpp, win/interruption.cpp).

// Holds the signals from now on. Called before the job's thread starts, so that it, and
// every thread it starts, inherits the hold.
void holdInterruptions();

// Lets held signals act as they normally do again; one that came meanwhile acts now.
void releaseInterruptions();

// Waits up to `milliseconds` for an interrupting signal and returns its number, or 0
// when none came. Sets `resized` when the terminal's size changed meanwhile.
int waitForInterruption(int milliseconds, bool& resized);

// Wakes the thread in waitForInterruption at once. The job's thread calls it when the job
// has ended, so that the end is seen then and not at the next progress update.
void wakeFollower();

// Ends the process as the signal `signalNumber` would have ended it: with the signal's
// default action (on Windows, the exit status STATUS_CONTROL_C_EXIT).
[[noreturn]] void endByInterruption(int signalNumber);

// The width of the terminal on standard error in columns, 0 when it is not known.
int terminalColumns();
