#pragma once
#include "engine/par2/gf16_region.h"

// The vector kernels. CMake compiles gf16_ssse3.cpp (with -mssse3) for x86 targets and
// gf16_simd_none.cpp for others; gf16_region.cpp calls them only where the processor has
// the instructions.

// Whether the processor running us has SSSE3 (false in builds without the kernel).
bool gf16ProcessorHasSsse3();

// dst ^= factor * src over the first `byteCount` bytes with PSHUFB, 32 bytes at a time;
// returns how many bytes it did (a multiple of 32), leaving the rest to the scalar kernel.
size_t gf16MultiplyAddSsse3(uint8_t* dst, const uint8_t* src, size_t byteCount, const Gf16Factor& factor);
