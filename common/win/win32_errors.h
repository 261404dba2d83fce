#pragma once
#include <cstdint>
#include <string>

// How the program carries a Win32 error: as the C runtime's error number where one means
// the same, so that every failure reads alike on both platforms; otherwise as the Win32
// error itself, negated, so that it is shown in the system's own words and never as a
// generic input/output error.
int32_t errorNumberOfWin32Error(uint32_t win32Error);

// The system's own words for a Win32 error (FormatMessageA, without a trailing line end),
// or "Windows error N" when the system has none.
std::string win32ErrorText(uint32_t win32Error);
