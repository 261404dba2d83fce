// The shuffle kernel for x86 processors. Its functions are compiled for SSSE3 through the
// target attribute, the rest of the program for the baseline, so that one build runs on
// every x86-64 processor and takes this kernel only where gf16ProcessorHasSsse3 says so.
#include "engine/par2/gf16_simd.h"

#include <tmmintrin.h>

namespace {

// The eight 16-entry product tables of one factor, in registers.
struct NibbleTables {
    __m128i low[4];   // low result byte, for nibble 0..3 of the word
    __m128i high[4];  // high result byte
};

__attribute__((target("ssse3"))) NibbleTables loadTables(const Gf16Factor& factor)
{
    NibbleTables tables;
    for (int nibble = 0; nibble < 4; ++nibble) {
        tables.low[nibble] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(factor.nibbleProducts[2 * nibble]));
        tables.high[nibble] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(factor.nibbleProducts[2 * nibble + 1]));
    }
    return tables;
}

// The product of 16 words held as their 16 low bytes and their 16 high bytes: each of the
// word's four nibbles picks its share of each result byte from a table (PSHUFB), and the
// shares are XORed.
__attribute__((target("ssse3"))) void multiplySixteenWords(const NibbleTables& tables, __m128i& low, __m128i& high)
{
    const __m128i nibbleMask = _mm_set1_epi8(0x0F);
    const __m128i nibbles[4] = {_mm_and_si128(low, nibbleMask), _mm_and_si128(_mm_srli_epi16(low, 4), nibbleMask),
                                _mm_and_si128(high, nibbleMask), _mm_and_si128(_mm_srli_epi16(high, 4), nibbleMask)};
    __m128i productLow = _mm_shuffle_epi8(tables.low[0], nibbles[0]);
    __m128i productHigh = _mm_shuffle_epi8(tables.high[0], nibbles[0]);
    for (int nibble = 1; nibble < 4; ++nibble) {
        productLow = _mm_xor_si128(productLow, _mm_shuffle_epi8(tables.low[nibble], nibbles[nibble]));
        productHigh = _mm_xor_si128(productHigh, _mm_shuffle_epi8(tables.high[nibble], nibbles[nibble]));
    }
    low = productLow;
    high = productHigh;
}

}  // namespace

bool gf16ProcessorHasSsse3()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

__attribute__((target("ssse3"))) size_t gf16MultiplyAddSsse3(uint8_t* dst, const uint8_t* src, size_t byteCount,
                                                             const Gf16Factor& factor)
{
    const NibbleTables tables = loadTables(factor);
    // Gathers the low bytes of a vector's eight words into its first half, the high bytes
    // into its second.
    const __m128i byteSplit = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    size_t done = 0;
    for (; done + 32 <= byteCount; done += 32) {
        const __m128i first =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done)), byteSplit);
        const __m128i second =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done + 16)), byteSplit);
        __m128i low = _mm_unpacklo_epi64(first, second);
        __m128i high = _mm_unpackhi_epi64(first, second);
        multiplySixteenWords(tables, low, high);
        __m128i* out = reinterpret_cast<__m128i*>(dst + done);
        _mm_storeu_si128(out, _mm_xor_si128(_mm_loadu_si128(out), _mm_unpacklo_epi8(low, high)));
        _mm_storeu_si128(out + 1, _mm_xor_si128(_mm_loadu_si128(out + 1), _mm_unpackhi_epi8(low, high)));
    }
    return done;
}
