/*
 * Multiplies regions of little-endian 16-bit words by a field constant and XORs the result into a
 * destination. gf16PrepareFactor turns a constant into two byte tables for the scalar loop and
 * eight nibble tables for the SSSE3 kernel. gf16MultiplyAdd skips 0 and plainly XORs for 1. For
 * other factors, the SSSE3 kernel takes what it can and the scalar loop finishes.
 */
#include "engine/par2/gf16_region.h"

#include "engine/par2/gf16.h"
#include "engine/par2/gf16_simd.h"

#include <bit>
#include <cstring>

namespace {

// factor * 2^k for k = 0..15, by shifting and reducing: the products every table is made of.
void fillBitProducts(uint16_t factor, uint16_t (&bitProducts)[16])
{
    // The product is kept in 32 bits so the carry into bit 16 is seen before reducing: 0x8000 is
    // stored as 0x8000, then becomes 0x100B.
    uint32_t product = factor;
    for (uint16_t& slot : bitProducts) {
        slot = static_cast<uint16_t>(product);
        product <<= 1;
        if (product & 0x10000) {
            product ^= gf16Polynomial;
        }
    }
}

// table[b] = the XOR of bitProducts[k] over the bits k of b: each entry from a smaller one.
void fillByteTable(const uint16_t* bitProducts, uint16_t (&table)[256])
{
    table[0] = 0;
    for (unsigned b = 1; b < 256; ++b) {
        // b & (b - 1) drops b's lowest set bit and countr_zero names that bit. For example,
        // table[6] = table[4] ^ bitProducts[1], which is factor*6 because multiplying distributes
        // over XOR.
        table[b] = table[b & (b - 1)] ^ bitProducts[std::countr_zero(b)];
    }
}

void fillNibbleTables(Gf16Factor& factor)
{
    for (unsigned v = 0; v < 16; ++v) {
        // These are the four nibbles of a word, lowest first, each at its place value. Each
        // product is split into its low byte (even table) and its high byte (odd table).
        const uint16_t products[4] = {factor.lowByteProducts[v], factor.lowByteProducts[v << 4],
                                      factor.highByteProducts[v], factor.highByteProducts[v << 4]};
        for (unsigned nibble = 0; nibble < 4; ++nibble) {
            factor.nibbleProducts[2 * nibble][v] = static_cast<uint8_t>(products[nibble] & 0xFF);
            factor.nibbleProducts[2 * nibble + 1][v] = static_cast<uint8_t>(products[nibble] >> 8);
        }
    }
}

// Word by word through the two byte tables; an odd last byte as the low byte of a word
// whose high byte is zero.
void multiplyAddScalar(uint8_t* dst, const uint8_t* src, size_t byteCount, const Gf16Factor& factor)
{
    const size_t evenCount = byteCount & ~size_t{1};
    for (size_t k = 0; k < evenCount; k += 2) {
        const uint16_t product = factor.lowByteProducts[src[k]] ^ factor.highByteProducts[src[k + 1]];
        dst[k] ^= static_cast<uint8_t>(product & 0xFF);
        dst[k + 1] ^= static_cast<uint8_t>(product >> 8);
    }
    if (evenCount != byteCount) {
        // Only the low byte of the product is kept, because there is no destination byte for its
        // high byte.
        dst[evenCount] ^= static_cast<uint8_t>(factor.lowByteProducts[src[evenCount]] & 0xFF);
    }
}

// Asked once: the processor does not change while we run.
bool ssse3Usable()
{
    static const bool usable = gf16ProcessorHasSsse3();
    return usable;
}

}  // namespace

Gf16Factor gf16PrepareFactor(uint16_t value)
{
    Gf16Factor factor;
    factor.value = value;
    uint16_t bitProducts[16];
    fillBitProducts(value, bitProducts);
    fillByteTable(bitProducts, factor.lowByteProducts);
    // A high byte h stands for h * 2^8, hence products 8..15; a word's product is
    // lowByteProducts[lo] ^ highByteProducts[hi].
    fillByteTable(bitProducts + 8, factor.highByteProducts);
    fillNibbleTables(factor);
    return factor;
}

bool gf16KernelAvailable(Gf16Kernel kernel)
{
    return kernel == Gf16Kernel::Scalar || (kernel == Gf16Kernel::Ssse3 && ssse3Usable());
}

Gf16Kernel gf16FastestKernel()
{
    return ssse3Usable() ? Gf16Kernel::Ssse3 : Gf16Kernel::Scalar;
}

const char* gf16KernelName(Gf16Kernel kernel)
{
    return kernel == Gf16Kernel::Ssse3 ? "ssse3" : "scalar";
}

void gf16MultiplyAddWith(Gf16Kernel kernel, uint8_t* dst, const uint8_t* src, size_t byteCount,
                         const Gf16Factor& factor)
{
    size_t done = 0;
    // A requested kernel that is not usable falls back to scalar. Whatever count the SSSE3 kernel
    // reports, the scalar loop takes the rest, including any odd last byte.
    if (kernel == Gf16Kernel::Ssse3 && ssse3Usable()) {
        done = gf16MultiplyAddSsse3(dst, src, byteCount, factor);
    }
    multiplyAddScalar(dst + done, src + done, byteCount - done, factor);
}

void gf16MultiplyAdd(uint8_t* dst, const uint8_t* src, size_t byteCount, const Gf16Factor& factor)
{
    if (factor.value == 1) {
        gf16AddRegion(dst, src, byteCount);
    } else if (factor.value != 0) {
        gf16MultiplyAddWith(gf16FastestKernel(), dst, src, byteCount, factor);
    }
}

void gf16MultiplyAdd(uint8_t* dst, const uint8_t* src, size_t byteCount, uint16_t factor)
{
    if (factor == 1) {
        gf16AddRegion(dst, src, byteCount);
    } else if (factor != 0) {
        // Prepares the tables on every call; par2AddInputShare prepares them once per factor
        // instead.
        gf16MultiplyAdd(dst, src, byteCount, gf16PrepareFactor(factor));
    }
}

void gf16MultiplyAddPadded(uint8_t* dst, size_t dstByteCount, const uint8_t* src, size_t srcByteCount,
                           const Gf16Factor& factor)
{
    const size_t evenCount = srcByteCount & ~size_t{1};
    gf16MultiplyAdd(dst, src, evenCount, factor);
    if (evenCount != srcByteCount) {
        // An odd last input byte is a word whose high byte is zero. Its product's high byte lands
        // in dst only when the stripe reaches past it: 5 source bytes into an 8-byte stripe change
        // both dst[4] and dst[5].
        const uint16_t product = factor.lowByteProducts[src[evenCount]];
        dst[evenCount] ^= static_cast<uint8_t>(product & 0xFF);
        if (evenCount + 1 < dstByteCount) {
            dst[evenCount + 1] ^= static_cast<uint8_t>(product >> 8);
        }
    }
}

void gf16AddRegion(uint8_t* dst, const uint8_t* src, size_t byteCount)
{
    size_t k = 0;
    // Works eight bytes at a time through memcpy, which suits any alignment, then finishes the
    // tail byte by byte.
    for (; k + 8 <= byteCount; k += 8) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, dst + k, 8);
        std::memcpy(&b, src + k, 8);
        a ^= b;
        std::memcpy(dst + k, &a, 8);
    }
    for (; k < byteCount; ++k) {
        dst[k] ^= src[k];
    }
}
