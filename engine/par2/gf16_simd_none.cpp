// Processors without a vector kernel of ours: everything goes through the scalar kernel.
#include "engine/par2/gf16_simd.h"

bool gf16ProcessorHasSsse3()
{
    return false;
}

size_t gf16MultiplyAddSsse3(uint8_t*, const uint8_t*, size_t, const Gf16Factor&)
{
    return 0;
}
