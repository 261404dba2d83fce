#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The linear algebra of a PAR2 rebuild. Recovery slice r (exponent e_r) is the sum over all
// input slices i of c_i^e_r * input_i. With M inputs missing and M recovery slices at hand,
// subtracting the present inputs' shares leaves M equations in the M missing inputs, whose
// matrix A[r][j] = c_{missing j}^e_r is inverted once; then, word by word,
//   missing_j = sum over r of inverse[j][r] * (recovery_r - sum over present i of c_i^e_r * input_i).

// A matrix over GF(2^16), row by row, each element a 16-bit little-endian word, so that a
// row is a region the multiply-add kernel can work on.
struct Gf16Matrix {
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<uint8_t> bytes;  // rows * columns * 2
};

Gf16Matrix gf16ZeroMatrix(int32_t rows, int32_t columns);
uint16_t gf16MatrixCell(const Gf16Matrix& matrix, int32_t row, int32_t column);
void gf16SetMatrixCell(Gf16Matrix& matrix, int32_t row, int32_t column, uint16_t value);

// Inverts a square matrix in place by Gauss-Jordan elimination. Returns false when it is
// singular; the matrix's content is then undefined.
bool gf16InvertMatrix(Gf16Matrix& matrix);

// The matrix of a rebuild: row r for exponents[r], column j for missingInputs[j], cell
// c_{missingInputs[j]}^exponents[r].
Gf16Matrix par2RecoveryMatrix(std::span<const int32_t> missingInputs, std::span<const uint32_t> exponents);

enum class Par2PlanOutcome {
    Ready,     // the plan can rebuild every missing input
    Singular,  // no choice of the recovery slices offered gives an invertible matrix
    TooFew,    // fewer recovery slices offered than inputs missing
    Invalid,   // no input missing, an input index outside 0..32767 or named twice
};

// What a rebuild needs besides the slices' bytes.
struct Par2RebuildPlan {
    std::vector<int32_t> missingInputs;  // the inputs rebuilt, in the order of the output stripes
    std::vector<uint32_t> exponents;     // the recovery slices used, in the order of their stripes
    Gf16Matrix inverse;                  // inverse[j][r]: the factor of recovery stripe r in output j
};

// Chooses which of `availableExponents` (the intact recovery slices, in order of preference)
// rebuild `missingInputs` and inverts their matrix. It takes the first M exponents when they
// work, and otherwise, in order, each exponent whose row is independent of those taken,
// so that a set whose first slices happen to give a singular matrix still heals when others
// can. Costs O(M^3) field steps (0.003 s for M = 100, 0.7 s for M = 1,000 here), and
// O(A * M^2) more for A exponents offered when the first M do not do; the plan holds
// 2 * M^2 bytes, and the inversion 4 * M^2 more while it runs.
Par2PlanOutcome par2PlanRebuild(std::span<const int32_t> missingInputs, std::span<const uint32_t> availableExponents,
                                Par2RebuildPlan& plan);

// A stripe is the same byte range of every slice, starting at an even offset (a word
// boundary); its length is even but where the slices end. Stripes of 64 to 256 KiB keep
// the kernels in the cache (bench/gf16_speed.sh: about 10 GiB/s there, 3 GiB/s beyond it).

// Adds input slice `inputIndex`'s share to one stripe of each recovery slice named in
// `exponents` (recoveryStripes[r] for exponents[r], `stripeByteCount` bytes each): the
// writer's step, and, as adding is subtracting, the rebuild's. The input's `inputByteCount`
// may be shorter than the stripe, and odd, when the input ends inside it: the rest counts
// as zeros. `inputIndex` must lie in 0..par2MaxInputSlices-1, as for par2InputFactor.
void par2AddInputShare(int32_t inputIndex, const uint8_t* input, size_t inputByteCount,
                       std::span<const uint32_t> exponents, std::span<uint8_t* const> recoveryStripes,
                       size_t stripeByteCount);

// Step 1 of a stripe, once for each present input slice: subtracts its share from the
// stripes of the plan's recovery slices (par2AddInputShare with plan.exponents).
void par2SubtractPresentInput(const Par2RebuildPlan& plan, int32_t inputIndex, const uint8_t* input,
                              size_t inputByteCount, std::span<uint8_t* const> recoveryStripes, size_t stripeByteCount);

// Step 2, once every present input is subtracted: writes the missing inputs' bytes of the
// stripe into `missingStripes` (one per plan.missingInputs entry, `byteCount` bytes each;
// their earlier content is overwritten). The recovery stripes are only read.
void par2SolveMissing(const Par2RebuildPlan& plan, std::span<const uint8_t* const> recoveryStripes,
                      std::span<uint8_t* const> missingStripes, size_t byteCount);
