#pragma once
#include <cstdint>

// Arithmetic in GF(2^16) as PAR 2.0 recovery data uses it: elements are 16-bit words, the
// field is built on the polynomial x^16 + x^12 + x^3 + x + 1 (0x1100B), and 2 generates
// its multiplicative group of 65,535 elements. Addition and subtraction are both XOR.
constexpr uint32_t gf16Polynomial = 0x1100B;
constexpr uint32_t gf16GroupOrder = 65535;

// A PAR2 recovery set holds at most this many input slices: one per constant below.
constexpr int32_t par2MaxInputSlices = 32768;

uint16_t gf16Multiply(uint16_t a, uint16_t b);
// a / b; `divisor` must not be 0 (the result is then 0, which no true quotient of a
// nonzero dividend is).
uint16_t gf16Divide(uint16_t dividend, uint16_t divisor);
// 1 / a; 0 has no inverse and gives 0.
uint16_t gf16Inverse(uint16_t a);
// base^exponent, with 0^0 = 1.
uint16_t gf16Power(uint16_t base, uint32_t exponent);

// The log of a nonzero element to base 2, in 0..65534; and 2^log for any log.
uint16_t gf16Log(uint16_t nonzero);
uint16_t gf16Exp(uint32_t log);

// The constant of input slice `inputIndex` (0-based, in the order of the Main packet's file
// IDs, then slice by slice within a file): 2^n, where n is the (inputIndex+1)-th positive
// integer that none of 3, 5, 17 and 257 divides. The first are 2, 4, 16, 128, 256, 2048.
// `inputIndex` must lie in 0..par2MaxInputSlices-1.
uint16_t par2InputConstant(int32_t inputIndex);

// The factor by which input slice `inputIndex` enters the recovery slice of `exponent`:
// its constant to that power.
uint16_t par2InputFactor(int32_t inputIndex, uint32_t exponent);
