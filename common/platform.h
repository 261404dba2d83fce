#pragma once
#include <cstdint>
#include <string>

// The few services the engine and the command line need from the operating system.
// Each platform has its own implementation file (unix/platform.cpp, win/platform.cpp).

// The character that separates directories in a path: '\\' on Windows, '/' elsewhere.
extern const char pathSeparator;

// How a text file ends its lines here: CR LF on Windows, LF elsewhere.
extern const char textLineEnd[];

// What to ask for free space when writing files next to `path`. On Windows the drive
// root: the characters before the first backslash, then a backslash. Elsewhere the
// directory that holds `path`.
std::string volumeRootOf(const std::string& path);

// `path` made absolute against the current directory. False when that cannot be done.
bool absolutePath(const std::string& path, std::string& absolute);

// The error of the calling thread's last failed system call, as the program carries it:
// errno. On Windows the file calls leave errno too: the C runtime's own calls set it, and
// a failed Win32 call leaves the errno of the same meaning or, where none fits, its own
// error number negated (common/win/win32_errors.h).
int32_t lastSystemError();

// The system's own words for an error lastSystemError returned, such as "No space left on
// device"; on Windows a negated Win32 error in the words FormatMessageA gives for it.
std::string systemErrorText(int32_t error);

// Makes a write beyond the file-size limit fail with an error the program reports, instead
// of ending the process by signal (SIGXFSZ). Called first thing in every main that writes
// files; nothing to do on Windows, which has no such signal.
void ignoreFileSizeSignal();

// 0 when `path` names a directory (also through a symbolic link); otherwise the error
// number that says why not (such as ENOENT, or ENOTDIR for a file of another kind).
int32_t directoryProblem(const std::string& path);

// True when standard error is an interactive terminal.
bool standardErrorIsTerminal();
