/*
 * Extends a running zlib CRC-32 over a buffer or over a run of zero bytes, feeding zlib pieces its
 * length type can hold.
 */
#include "common/crc32.h"

#include <zlib.h>

#include <algorithm>

uint32_t addToCrc32(uint32_t crc, const void* bytes, std::size_t count)
{
    const auto* input = static_cast<const Bytef*>(bytes);
    // zlib's length is a uInt: at most 4 GiB - 1 bytes per call.
    while (count > 0) {
        // Pieces are at most 1 GiB, so 3 GiB takes three calls, each continuing from the CRC the
        // previous one returned.
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(count, 0x40000000u));
        crc = static_cast<uint32_t>(crc32(crc, input, piece));
        input += piece;
        count -= piece;
    }
    return crc;
}

uint32_t addZerosToCrc32(uint32_t crc, uint64_t count)
{
    static const unsigned char zeros[4096] = {};
    // 10000 zero bytes go in as 4096, 4096 and 1808 from the one static buffer.
    while (count > 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(count, sizeof zeros));
        crc = addToCrc32(crc, zeros, piece);
        count -= piece;
    }
    return crc;
}
