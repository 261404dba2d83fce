/*
 * Builds the exponent and log tables of GF(2^16) once, on first use, and answers every field
 * operation from them. Products and quotients become sums and differences of logs, and powers
 * become products of logs reduced modulo the group order. The input constants are powers of 2
 * whose exponents are precomputed.
 */
#include "engine/par2/gf16.h"

#include <array>

namespace {

struct LogTables {
    // exp holds two periods so that exp[log a + log b] needs no reduction.
    std::array<uint16_t, 2 * gf16GroupOrder> exp{};
    std::array<uint16_t, gf16GroupOrder + 1> log{};
    // The exponent n of each input constant 2^n; n < 65535 for all 32,768 of them, since
    // exactly that many residues of 65535 = 3 * 5 * 17 * 257 are prime to it.
    std::array<uint16_t, par2MaxInputSlices> inputLog{};
};

bool isInputExponent(uint32_t n)
{
    // n is prime to 65535 exactly when none of its prime factors divides it.
    return n % 3 != 0 && n % 5 != 0 && n % 17 != 0 && n % 257 != 0;
}

void fillInputLogs(LogTables& tables)
{
    uint32_t n = 0;
    for (uint16_t& slot : tables.inputLog) {
        do {
            // Starts above 0, so the first slots get n = 1, 2, 4, 7, 8, 11.
            ++n;
        } while (!isInputExponent(n));
        slot = static_cast<uint16_t>(n);
    }
}

LogTables buildTables()
{
    LogTables tables;
    uint32_t value = 1;
    for (uint32_t log = 0; log < gf16GroupOrder; ++log) {
        tables.exp[log] = static_cast<uint16_t>(value);
        tables.exp[log + gf16GroupOrder] = static_cast<uint16_t>(value);
        tables.log[value] = static_cast<uint16_t>(log);
        value <<= 1;
        // When bit 16 is set, XOR with the polynomial clears it and reduces: 0x8000 doubles to
        // 0x10000, which becomes 0x100B.
        if (value & 0x10000) {
            value ^= gf16Polynomial;
        }
    }
    fillInputLogs(tables);
    return tables;
}

const LogTables& tables()
{
    static const LogTables built = buildTables();
    return built;
}

}  // namespace

uint16_t gf16Log(uint16_t nonzero)
{
    return tables().log[nonzero];
}

uint16_t gf16Exp(uint32_t log)
{
    return tables().exp[log % gf16GroupOrder];
}

uint16_t gf16Multiply(uint16_t a, uint16_t b)
{
    if (a == 0 || b == 0) {
        return 0;
    }
    const LogTables& t = tables();
    // Two logs sum to at most 131,068, which lies inside exp's two periods.
    return t.exp[t.log[a] + t.log[b]];
}

uint16_t gf16Divide(uint16_t dividend, uint16_t divisor)
{
    if (dividend == 0 || divisor == 0) {
        return 0;
    }
    const LogTables& t = tables();
    // Adding the group order keeps the index at 1 or more; the largest it can be is 131,069.
    return t.exp[t.log[dividend] + gf16GroupOrder - t.log[divisor]];
}

uint16_t gf16Inverse(uint16_t a)
{
    return gf16Divide(1, a);
}

uint16_t gf16Power(uint16_t base, uint32_t exponent)
{
    if (exponent == 0) {
        return 1;
    }
    if (base == 0) {
        return 0;
    }
    // The product is taken in 64 bits because 65,534 times a large exponent overflows 32.
    const uint64_t log = uint64_t{tables().log[base]} * exponent;
    return gf16Exp(static_cast<uint32_t>(log % gf16GroupOrder));
}

uint16_t par2InputConstant(int32_t inputIndex)
{
    return gf16Exp(tables().inputLog[inputIndex]);
}

uint16_t par2InputFactor(int32_t inputIndex, uint32_t exponent)
{
    const uint64_t log = uint64_t{tables().inputLog[inputIndex]} * exponent;
    return gf16Exp(static_cast<uint32_t>(log % gf16GroupOrder));
}
