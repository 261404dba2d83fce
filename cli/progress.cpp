/*
 * Follows a running job and draws a one-line progress display on standard error. followJob loops
 * until jobState.idle is set, waking every 100 ms or when a signal comes. The first interrupting
 * signal sets stopRequested and ends the drawing. A change of the terminal's size makes it measure
 * the width again and erase the line. Each draw reads bytesMoved and bytesTotal from jobState,
 * builds the text with progressText and pads it with progressUpdate so that a longer earlier text
 * is overwritten.
 */
#include "cli/progress.h"

#include "cli/interruption.h"
#include "cli/units.h"
#include "common/job_state.h"
#include "common/platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// The time given to waitForInterruption, and so the time between redraws when no signal comes.
constexpr int updateMilliseconds = 100;

// Minutes and seconds, or hours, minutes and seconds: "0:07", "12:30", "1:02:03".
std::string clockText(uint64_t seconds)
{
    char text[32];
    // For example, 3723 seconds gives "1:02:03" and 125 gives "2:05".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    return text;
}

// The progress line on standard error: what it shows now, within the terminal's width.
struct ProgressDisplay {
    int room = 0;           // columns it may use: the terminal's width minus one
    std::size_t shown = 0;  // columns its last text took
    Clock::time_point start = Clock::now();
};

int roomOfTerminal()
{
    const int columns = terminalColumns();
    // When the width is unknown, this gives 79, as for an 80-column terminal.
    return columns > 0 ? columns - 1 : 79;
}

// Blanks out what the line showed, never more than it showed, and returns to its start.
void eraseProgress(ProgressDisplay& display)
{
    if (display.shown == 0)
        return;
    // After the terminal shrinks, room can be smaller than what was shown, so the blanks are
    // capped at room.
    const std::size_t blanks = std::min(display.shown, static_cast<std::size_t>(display.room));
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(blanks), "");
    std::fflush(stderr);
    display.shown = 0;
}

void showProgress(ProgressDisplay& display)
{
    const uint64_t total = jobState.bytesTotal.load(std::memory_order_relaxed);
    if (total == 0)  // not known before the job has measured its input
        return;
    const uint64_t moved = jobState.bytesMoved.load(std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(Clock::now() - display.start).count();
    // The rate stays 0 for the first half second. With a rate of 0, progressText leaves out both
    // the rate and the time left.
    const double rate = seconds >= 0.5 && moved > 0 ? static_cast<double>(moved) / seconds : 0;
    const std::string update =
        progressUpdate(progressText(moved, total, rate, display.room), display.shown, display.room);
    std::fputs(update.c_str(), stderr);
    std::fflush(stderr);
    // The update is "\r" followed by the padded text, so the columns it takes are its size minus
    // one.
    display.shown = update.size() - 1;
}

}  // namespace

std::string progressText(uint64_t moved, uint64_t total, double bytesPerSecond, int room)
{
    if (total == 0 || room <= 0)
        return {};
    char percent[16];
    // Capped at 100 when moved passes total; 50 of 200 gives " 25%".
    std::snprintf(percent, sizeof percent, "%3u%%", static_cast<unsigned>(moved > total ? 100 : moved * 100 / total));
    std::string fields[] = {percent, binarySize(moved) + " of " + binarySize(total), "", ""};
    if (bytesPerSecond > 0) {
        fields[2] = binarySize(static_cast<uint64_t>(bytesPerSecond)) + "/s";
        const uint64_t left = moved < total ? total - moved : 0;
        // The time left is rounded to the nearest second: 3 MiB left at 2 MiB/s is 1.5 s, which
        // gives "0:02".
        fields[3] = clockText(static_cast<uint64_t>(static_cast<double>(left) / bytesPerSecond + 0.5)) + " left";
    }
    std::string text;
    // Fields are added in order while they fit in room; the first empty field or the first that
    // would not fit ends the line. A narrow terminal therefore drops the time left, then the rate,
    // before the sizes.
    for (const std::string& field : fields) {
        if (field.empty())
            break;
        const std::string longer = text.empty() ? field : text + "  " + field;
        if (longer.size() > static_cast<std::size_t>(room))
            break;
        text = longer;
    }
    return text;
}

std::string progressUpdate(const std::string& text, std::size_t shown, int room)
{
    // Covers the longer of the new text and the last one shown, capped at room, so old characters
    // are blanked. With shown 30, text 22 and room 79, the update is "\r", 22 characters and 8
    // spaces.
    const std::size_t width = std::min(std::max(shown, text.size()), static_cast<std::size_t>(room < 0 ? 0 : room));
    std::string update(width + 1, ' ');
    update[0] = '\r';
    std::copy_n(text.begin(), std::min(text.size(), width), update.begin() + 1);
    return update;
}

int followJob(uint32_t ticket, bool quiet)
{
    const bool showing = !quiet && standardErrorIsTerminal();
    ProgressDisplay display;
    display.room = showing ? roomOfTerminal() : 0;
    // The ticket was taken before the thread started, and the wait on it comes before idle is read
    // in the loop.
    awaitJobStarted(ticket);
    int interruption = 0;
    while (!jobState.idle.load(std::memory_order_acquire)) {
        bool resized = false;
        const int signalNumber = waitForInterruption(updateMilliseconds, resized);
        // Only the first signal is kept; any later one is ignored while the job winds down.
        if (signalNumber != 0 && interruption == 0) {
            interruption = signalNumber;
            jobState.stopRequested.store(true, std::memory_order_relaxed);
        }
        if (resized && showing) {
            display.room = roomOfTerminal();
            eraseProgress(display);
        }
        if (showing && interruption == 0)
            showProgress(display);
    }
    // Erases the line at the end, so the outcome messages start at the beginning of a clear line.
    eraseProgress(display);
    return interruption;
}
