#pragma once
#include <cstdint>
#include <string>

// A byte count in binary units, as people read them: "10 bytes", "1 byte", "4 KiB",
// "2.4 MiB" (one decimal unless the count is a whole number of the unit).
std::string binarySize(uint64_t bytes);
