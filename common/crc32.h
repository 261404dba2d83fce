#pragma once
#include <cstddef>
#include <cstdint>

// The CRC-32 of zlib (and of PAR2, zip and PNG): reflected polynomial 0xEDB88320, starting
// and ending with all bits inverted. zlib computes it on both systems (Debian packages zlib
// for MinGW as well), so the two builds agree byte for byte.

// Returns the CRC-32 of what `crc` covered followed by `count` more bytes; the CRC-32 of
// nothing is 0.
uint32_t addToCrc32(uint32_t crc, const void* bytes, std::size_t count);

// Returns the CRC-32 of what `crc` covered followed by `count` zero bytes.
uint32_t addZerosToCrc32(uint32_t crc, uint64_t count);
