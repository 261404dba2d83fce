// The multiply-add kernels, held against a word-by-word reference built on the field's
// multiply, and against each other, for many factors, lengths and alignments.
#include "engine/par2/gf16.h"
#include "engine/par2/gf16_region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint8_t> randomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

// dst ^= factor * src word by word, with both regions padded by a zero byte to an even
// length and only `byteCount` bytes of dst kept: what an odd length promises.
void referenceMultiplyAdd(uint8_t* dst, const uint8_t* src, size_t byteCount, uint16_t factor)
{
    std::vector<uint8_t> paddedSrc(src, src + byteCount);
    paddedSrc.resize(byteCount + 1, 0);
    for (size_t k = 0; k < byteCount; k += 2) {
        const auto word = static_cast<uint16_t>(paddedSrc[k] | (paddedSrc[k + 1] << 8));
        const uint16_t product = gf16Multiply(factor, word);
        dst[k] ^= static_cast<uint8_t>(product & 0xFF);
        if (k + 1 < byteCount) {
            dst[k + 1] ^= static_cast<uint8_t>(product >> 8);
        }
    }
}

std::vector<Gf16Kernel> availableKernels()
{
    std::vector<Gf16Kernel> kernels{Gf16Kernel::Scalar};
    if (gf16KernelAvailable(Gf16Kernel::Ssse3)) {
        kernels.push_back(Gf16Kernel::Ssse3);
    }
    return kernels;
}

std::vector<uint16_t> someFactors()
{
    std::vector<uint16_t> factors{0, 1, 2, 3, 0x00FF, 0x0100, 0x8000, 0x8805, 0xFFFF, 4107, 17132};
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) {
        factors.push_back(static_cast<uint16_t>(random()));
    }
    return factors;
}

class Gf16KernelTest : public testing::TestWithParam<Gf16Kernel> {};

// Lengths around the vector widths (16 and 32 bytes) and past them, odd ones included, at
// offsets that leave source and destination differently aligned.
TEST_P(Gf16KernelTest, MatchesTheReferenceForManyFactorsLengthsAndAlignments)
{
    const size_t lengths[] = {0, 1, 2, 3, 14, 15, 16, 17, 30, 31, 32, 33, 34, 46, 62, 64, 66, 95, 96, 100, 1001, 4098};
    const std::vector<uint8_t> source = randomBytes(4200, 1);
    const std::vector<uint8_t> start = randomBytes(4200, 2);
    for (uint16_t factor : someFactors()) {
        const Gf16Factor prepared = gf16PrepareFactor(factor);
        for (size_t length : lengths) {
            const size_t srcOffset = length % 7;
            const size_t dstOffset = length % 5;
            std::vector<uint8_t> expected = start;
            referenceMultiplyAdd(expected.data() + dstOffset, source.data() + srcOffset, length, factor);
            std::vector<uint8_t> actual = start;
            gf16MultiplyAddWith(GetParam(), actual.data() + dstOffset, source.data() + srcOffset, length, prepared);
            ASSERT_EQ(actual, expected) << "factor " << factor << ", length " << length;
        }
    }
}

// Source and destination as one region: dst = dst + factor * dst, as an in-place update.
TEST_P(Gf16KernelTest, WorksInPlace)
{
    const std::vector<uint8_t> start = randomBytes(333, 4);
    std::vector<uint8_t> expected = start;
    const std::vector<uint8_t> copy = start;
    referenceMultiplyAdd(expected.data(), copy.data(), copy.size(), 0x1234);
    std::vector<uint8_t> actual = start;
    gf16MultiplyAddWith(GetParam(), actual.data(), actual.data(), actual.size(), gf16PrepareFactor(0x1234));
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Gf16KernelTest, testing::ValuesIn(availableKernels()),
                         [](const testing::TestParamInfo<Gf16Kernel>& info) { return gf16KernelName(info.param); });

TEST(Gf16Region, TheDispatchedFormsAgreeWithTheReference)
{
    const std::vector<uint8_t> source = randomBytes(777, 5);
    for (uint16_t factor : someFactors()) {
        std::vector<uint8_t> expected = randomBytes(777, 6);
        std::vector<uint8_t> byValue = expected;
        std::vector<uint8_t> byRecord = expected;
        referenceMultiplyAdd(expected.data(), source.data(), source.size(), factor);
        gf16MultiplyAdd(byValue.data(), source.data(), source.size(), factor);
        gf16MultiplyAdd(byRecord.data(), source.data(), source.size(), gf16PrepareFactor(factor));
        ASSERT_EQ(byValue, expected) << "factor " << factor;
        ASSERT_EQ(byRecord, expected) << "factor " << factor;
    }
}

// A source that ends inside the destination, at even and odd counts, against the same
// source padded with zeros to the destination's length.
TEST(Gf16Region, PaddedFormAddsTheShortSourceAsIfZeroPadded)
{
    const std::vector<uint8_t> source = randomBytes(100, 10);
    for (size_t dstLength : {size_t{5}, size_t{64}, size_t{100}}) {
        for (size_t srcLength = 0; srcLength <= dstLength; ++srcLength) {
            std::vector<uint8_t> padded(source.begin(), source.begin() + srcLength);
            padded.resize(dstLength, 0);
            std::vector<uint8_t> expected = randomBytes(dstLength, 11);
            std::vector<uint8_t> actual = expected;
            referenceMultiplyAdd(expected.data(), padded.data(), dstLength, 0xA5C3);
            gf16MultiplyAddPadded(actual.data(), dstLength, source.data(), srcLength, gf16PrepareFactor(0xA5C3));
            ASSERT_EQ(actual, expected) << srcLength << " of " << dstLength;
        }
    }
}

TEST(Gf16Region, AddRegionIsXor)
{
    const std::vector<uint8_t> source = randomBytes(45, 8);
    std::vector<uint8_t> actual = randomBytes(45, 9);
    std::vector<uint8_t> expected = actual;
    for (size_t k = 0; k < expected.size(); ++k) {
        expected[k] ^= source[k];
    }
    gf16AddRegion(actual.data(), source.data(), actual.size());
    EXPECT_EQ(actual, expected);
}

// The machines we build on all have SSSE3: a broken detection must not silently leave the
// fast kernel unused.
TEST(Gf16Region, TheFastestKernelIsTheShuffleOneWhereTheProcessorHasIt)
{
    if (!gf16KernelAvailable(Gf16Kernel::Ssse3)) {
        GTEST_SKIP() << "no SSSE3 on this processor or in this build";
    }
    EXPECT_EQ(gf16FastestKernel(), Gf16Kernel::Ssse3);
}

}  // namespace
