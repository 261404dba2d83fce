// The field and the PAR2 input constants, held against a multiply of our own written the
// long way (shift and reduce), and against the first constants of PAR2 recovery data.
#include "engine/par2/gf16.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Carry-less multiply with reduction by 0x1100B, bit by bit: slow and independent of the
// log tables under test.
uint16_t multiplyTheLongWay(uint16_t a, uint16_t b)
{
    uint32_t product = 0;
    for (int bit = 15; bit >= 0; --bit) {
        product <<= 1;
        if (product & 0x10000) {
            product ^= 0x1100B;
        }
        if ((b >> bit) & 1) {
            product ^= a;
        }
    }
    return static_cast<uint16_t>(product);
}

TEST(Gf16Field, MultiplyMatchesTheLongWayForRandomPairsAndEdges)
{
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        const auto a = static_cast<uint16_t>(random());
        const auto b = static_cast<uint16_t>(random());
        ASSERT_EQ(gf16Multiply(a, b), multiplyTheLongWay(a, b)) << a << " * " << b;
    }
    for (uint16_t edge : {0, 1, 2, 0x8000, 0xFFFF}) {
        for (uint32_t b = 0; b <= 0xFFFF; b += 0x0101) {
            EXPECT_EQ(gf16Multiply(edge, uint16_t(b)), multiplyTheLongWay(edge, uint16_t(b)));
        }
    }
}

TEST(Gf16Field, EveryNonzeroElementHasItsInverseAndItsLog)
{
    for (uint32_t a = 1; a <= 0xFFFF; ++a) {
        const auto element = static_cast<uint16_t>(a);
        ASSERT_EQ(multiplyTheLongWay(element, gf16Inverse(element)), 1) << a;
        ASSERT_EQ(gf16Exp(gf16Log(element)), element) << a;
    }
    EXPECT_EQ(gf16Inverse(0), 0);
    // 2 generates the group: its log is 1 and it first returns to 1 after 65,535 steps.
    EXPECT_EQ(gf16Log(2), 1);
    EXPECT_EQ(gf16Exp(gf16GroupOrder), 1);
}

TEST(Gf16Field, DivideUndoesMultiply)
{
    std::mt19937 random(11);
    for (int i = 0; i < 100000; ++i) {
        const auto a = static_cast<uint16_t>(random());
        const auto b = static_cast<uint16_t>(random() | 1);
        ASSERT_EQ(gf16Divide(multiplyTheLongWay(a, b), b), a) << a << " / " << b;
    }
    EXPECT_EQ(gf16Divide(0, 5), 0);
    EXPECT_EQ(gf16Divide(5, 0), 0);
}

TEST(Gf16Field, PowerMatchesRepeatedMultiply)
{
    for (uint16_t base : {0, 1, 2, 3, 0x100B, 0xFFFF, 0x8805}) {
        uint16_t expected = 1;
        for (uint32_t exponent = 0; exponent < 300; ++exponent) {
            ASSERT_EQ(gf16Power(base, exponent), expected) << base << "^" << exponent;
            expected = multiplyTheLongWay(expected, base);
        }
    }
    // Exponents past the group order, as products of large logs and exponents reach them.
    EXPECT_EQ(gf16Power(3, gf16GroupOrder), 1);
    EXPECT_EQ(gf16Power(3, 4 * gf16GroupOrder + 5), gf16Power(3, 5));
    EXPECT_EQ(gf16Power(0xFFFF, 0xFFFFFFFF), gf16Power(0xFFFF, 0xFFFFFFFFu % gf16GroupOrder));
}

TEST(Gf16Field, InputConstantsAreThoseOfPar2)
{
    const uint16_t first[] = {2, 4, 16, 128, 256, 2048, 8192, 16384, 4107, 32856, 17132};
    for (int32_t i = 0; i < int32_t(std::size(first)); ++i) {
        EXPECT_EQ(par2InputConstant(i), first[i]) << "input " << i;
    }
    // The last of the 32,768 is 2^65534 = 1/2: n runs through all residues prime to 65535.
    EXPECT_EQ(par2InputConstant(par2MaxInputSlices - 1), gf16Inverse(2));
    EXPECT_EQ(gf16Inverse(2), 0x8805);
}

TEST(Gf16Field, InputFactorIsTheConstantToTheExponent)
{
    for (int32_t input : {0, 1, 8, 1000, 32767}) {
        for (uint32_t exponent : {0u, 1u, 2u, 3u, 99u, 65534u, 65535u}) {
            EXPECT_EQ(par2InputFactor(input, exponent), gf16Power(par2InputConstant(input), exponent))
                << "input " << input << ", exponent " << exponent;
        }
    }
    EXPECT_EQ(par2InputFactor(5, 0), 1);
}

}  // namespace
