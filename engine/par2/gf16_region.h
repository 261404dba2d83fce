#pragma once
#include <cstddef>
#include <cstdint>

// Multiply-add over a region: dst[k] ^= factor * src[k] for every 16-bit little-endian word
// k of a region, the step that adds one input slice's share to one recovery slice (and
// subtracts it again: in GF(2^16) both are XOR).
//
// A region is a byte count, normally even (PAR2 slices are multiples of 4 bytes). An odd
// count is taken as if both regions went on with one zero byte: the last byte of src is the
// low byte of a word whose high byte is 0, and only the low byte of its product is added to
// the last byte of dst, where the region ends. (An input that ends inside a longer region
// goes through gf16MultiplyAddPadded, which adds the high byte too.) Source and destination
// may have any alignment; they must not overlap unless they are the same region.

// The products of one factor, laid out for the kernels.
struct Gf16Factor {
    uint16_t value = 0;
    // factor * b and factor * (b << 8) for each byte value b: the scalar kernel looks up the
    // low and the high byte of a word and XORs the two products.
    uint16_t lowByteProducts[256];
    uint16_t highByteProducts[256];
    // For the shuffle kernel: nibbleProducts[2 * p + h][v] is byte h (0 low, 1 high) of
    // factor * (v << 4p), for the nibble p = 0..3 of a word and each nibble value v.
    alignas(16) uint8_t nibbleProducts[8][16];
};

// Fills every table of `factor`'s record.
Gf16Factor gf16PrepareFactor(uint16_t factor);

enum class Gf16Kernel {
    Scalar,  // two 256-entry tables per factor, one word at a time; every processor
    Ssse3,   // PSHUFB on the nibble tables, 16 words at a time; x86 processors with SSSE3
};

// Whether this build and this processor can run `kernel`.
bool gf16KernelAvailable(Gf16Kernel kernel);
// The fastest kernel that gf16KernelAvailable allows; the processor is asked once.
Gf16Kernel gf16FastestKernel();
const char* gf16KernelName(Gf16Kernel kernel);

// dst ^= factor * src over `byteCount` bytes, with the fastest kernel. A factor of 1 is a
// plain XOR and a factor of 0 leaves dst as it is.
void gf16MultiplyAdd(uint8_t* dst, const uint8_t* src, size_t byteCount, const Gf16Factor& factor);
// The same for one factor; prepares its tables first (a few hundred table steps), so a
// caller that reuses a factor over many regions prepares it once instead.
void gf16MultiplyAdd(uint8_t* dst, const uint8_t* src, size_t byteCount, uint16_t factor);

// dst ^= factor * src over a destination of `dstByteCount` bytes whose source holds only its
// first `srcByteCount` (at most dstByteCount) and zeros after them: the share of an input
// that ends inside a stripe, as a file's last slice does, without a padded copy. With an odd
// srcByteCount the product of the last word reaches the byte after it when dst has one.
void gf16MultiplyAddPadded(uint8_t* dst, size_t dstByteCount, const uint8_t* src, size_t srcByteCount,
                           const Gf16Factor& factor);

// dst ^= factor * src with the kernel named (the scalar one where the named one is not
// available); for tests and the benchmark, which hold the kernels against each other.
void gf16MultiplyAddWith(Gf16Kernel kernel, uint8_t* dst, const uint8_t* src, size_t byteCount,
                         const Gf16Factor& factor);

// dst ^= src over `byteCount` bytes: the multiply-add by 1, the recovery slice of exponent 0.
void gf16AddRegion(uint8_t* dst, const uint8_t* src, size_t byteCount);
