#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The progress line for `moved` of `total` bytes, moving at `bytesPerSecond` (0: not known
// yet), in at most `room` columns: the percent, the byte counts in binary units, the rate
// and the time left. What does not fit is dropped from the end: first the time left, then
// the rate, then the byte counts; empty when not even the percent fits.
std::string progressText(uint64_t moved, uint64_t total, double bytesPerSecond, int room);

// What the terminal is sent to show `text` over a line that shows `shown` columns now: a
// return to the line's start, then the text padded with blanks to the longer of the two,
// so that a shorter text leaves none of the old one behind, and never wider than `room`.
std::string progressUpdate(const std::string& text, std::size_t shown, int room);

// Follows the job started after `ticket` was taken until it has ended. On a terminal, and
// unless `quiet`, it shows the progress on standard error and erases it at the end. It
// takes the interrupting signals meanwhile: at the first it asks the job to stop. Returns
// that signal's number, or 0 when none came.
int followJob(uint32_t ticket, bool quiet);
