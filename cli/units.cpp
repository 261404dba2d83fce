/*
 * Formats byte counts for messages, choosing the largest of KiB to TiB that the count reaches.
 */
#include "cli/units.h"

#include <cstdio>

std::string binarySize(uint64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    uint64_t unit = 1024;
    std::size_t index = 0;
    // 2516582 bytes stop at MiB and print 2516582 / 1048576 as "2.4 MiB"; 1024 bytes divide evenly
    // and print "1 KiB".
    while (index + 1 < std::size(units) && bytes >= unit * 1024) {
        unit *= 1024;
        ++index;
    }
    char text[32];
    if (bytes % unit == 0)
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(bytes / unit), units[index]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(bytes) / static_cast<double>(unit),
                      units[index]);
    return text;
}
