// The rebuild's linear algebra: inversion, the choice of recovery slices, and whole
// rebuilds of random inputs, stripe by stripe, compared with the inputs that were lost.
#include "engine/par2/gf16.h"
#include "engine/par2/gf16_matrix.h"
#include "engine/par2/gf16_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Matrix product over GF(2^16): cell (r, c) is the XOR, which is addition in the field, of the
// field products of row r of a with column c of b. The tests use it only to check a claimed
// inverse by multiplying it back.
Gf16Matrix multiply(const Gf16Matrix& a, const Gf16Matrix& b)
{
    Gf16Matrix product = gf16ZeroMatrix(a.rows, b.columns);
    for (int32_t r = 0; r < a.rows; ++r) {
        for (int32_t c = 0; c < b.columns; ++c) {
            uint16_t sum = 0;
            for (int32_t k = 0; k < a.columns; ++k) {
                sum ^= gf16Multiply(gf16MatrixCell(a, r, k), gf16MatrixCell(b, k, c));
            }
            gf16SetMatrixCell(product, r, c, sum);
        }
    }
    return product;
}

// True only when every cell on the diagonal is 1 and every other cell is 0, found by walking all
// rows and columns.
bool isIdentity(const Gf16Matrix& matrix)
{
    for (int32_t r = 0; r < matrix.rows; ++r) {
        for (int32_t c = 0; c < matrix.columns; ++c) {
            if (gf16MatrixCell(matrix, r, c) != (r == c ? 1 : 0)) {
                return false;
            }
        }
    }
    return true;
}

// Fills the raw bytes, so each 16-bit cell takes two random bytes. The caller's seeded generator
// makes each draw repeatable.
Gf16Matrix randomMatrix(int32_t size, std::mt19937& random)
{
    Gf16Matrix matrix = gf16ZeroMatrix(size, size);
    for (uint8_t& byte : matrix.bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return matrix;
}

TEST(Gf16Matrix, InverseTimesMatrixIsTheIdentity)
{
    std::mt19937 random(17);
    // Sizes from a single cell up to 45 by 45. Both products are checked, because a left inverse
    // alone would not show the right one.
    for (int32_t size : {1, 2, 3, 7, 20, 45}) {
        const Gf16Matrix matrix = randomMatrix(size, random);
        // gf16InvertMatrix works in place and returns false on failure, so it is given a copy and
        // the original is kept for the products.
        Gf16Matrix inverse = matrix;
        ASSERT_TRUE(gf16InvertMatrix(inverse)) << "size " << size;
        EXPECT_TRUE(isIdentity(multiply(matrix, inverse))) << "size " << size;
        EXPECT_TRUE(isIdentity(multiply(inverse, matrix))) << "size " << size;
    }
}

// A zero on the diagonal needs a row swap; a row that is a multiple of another cannot be
// inverted; nor can a matrix that is not square.
TEST(Gf16Matrix, SwapsRowsForAPivotAndReportsASingularMatrix)
{
    // Zero diagonal, [[0, 5], [9, 0]]: the first pivot is zero, so inversion can only succeed by
    // swapping in the row below.
    Gf16Matrix needsSwap = gf16ZeroMatrix(2, 2);
    gf16SetMatrixCell(needsSwap, 0, 1, 5);
    gf16SetMatrixCell(needsSwap, 1, 0, 9);
    Gf16Matrix inverse = needsSwap;
    ASSERT_TRUE(gf16InvertMatrix(inverse));
    EXPECT_TRUE(isIdentity(multiply(needsSwap, inverse)));

    std::mt19937 random(19);
    Gf16Matrix singular = randomMatrix(5, random);
    // Row 3 becomes 0x777 times row 1, cell by cell, so the rows are dependent and no inverse
    // exists.
    for (int32_t c = 0; c < 5; ++c) {
        gf16SetMatrixCell(singular, 3, c, gf16Multiply(0x777, gf16MatrixCell(singular, 1, c)));
    }
    EXPECT_FALSE(gf16InvertMatrix(singular));
    Gf16Matrix notSquare = gf16ZeroMatrix(2, 3);
    EXPECT_FALSE(gf16InvertMatrix(notSquare));
}

TEST(Gf16Matrix, RecoveryMatrixHoldsTheInputFactors)
{
    // Rows follow the exponents of the recovery slices and columns follow the missing inputs, so
    // cell (r, j) is input missing[j]'s factor under exponent r; input 31000 checks a constant far
    // from the start.
    const int32_t missing[] = {4, 0, 31000};
    const uint32_t exponents[] = {0, 1, 77};
    const Gf16Matrix matrix = par2RecoveryMatrix(missing, exponents);
    ASSERT_EQ(matrix.rows, 3);
    ASSERT_EQ(matrix.columns, 3);
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(gf16MatrixCell(matrix, r, j), par2InputFactor(missing[j], exponents[r]));
        }
    }
}

// One row of the plan table: the missing inputs, the exponents offered, the outcome expected and,
// when Ready, the exponents the plan must pick.
struct PlanCase {
    const char* name;
    std::vector<int32_t> missing;
    std::vector<uint32_t> offered;
    Par2PlanOutcome outcome;
    std::vector<uint32_t> used;  // the exponents a ready plan takes
};

class Par2PlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(Par2PlanTest, ChoosesRecoverySlicesOrSaysWhyNot)
{
    const PlanCase& row = GetParam();
    Par2RebuildPlan plan;
    // On Ready the plan must keep the missing inputs in their given order and hold the inverse of
    // the matrix built from exactly the chosen exponents.
    ASSERT_EQ(par2PlanRebuild(row.missing, row.offered, plan), row.outcome);
    if (row.outcome == Par2PlanOutcome::Ready) {
        EXPECT_EQ(plan.exponents, row.used);
        EXPECT_EQ(plan.missingInputs, row.missing);
        EXPECT_TRUE(isIdentity(multiply(par2RecoveryMatrix(row.missing, row.used), plan.inverse)));
    }
}

// Inputs 0 and 2 have the constants 2^1 and 2^4, whose quotient 2^3 has order 21845: the
// exponents 0 and 21845 give them equal rows. Exponent 65535 equals exponent 0 for all.
INSTANTIATE_TEST_SUITE_P(
    Rows, Par2PlanTest,
    testing::Values(PlanCase{"first", {1, 5, 9}, {0, 1, 2, 3}, Par2PlanOutcome::Ready, {0, 1, 2}},
                    PlanCase{"one", {32767}, {40}, Par2PlanOutcome::Ready, {40}},
                    PlanCase{"skipsEqualRows", {3, 7}, {0, 65535, 1}, Par2PlanOutcome::Ready, {0, 1}},
                    PlanCase{"skipsDependentPair", {0, 2}, {0, 21845, 5}, Par2PlanOutcome::Ready, {0, 5}},
                    PlanCase{"singularPair", {0, 2}, {0, 21845}, Par2PlanOutcome::Singular, {}},
                    PlanCase{"singularOfThree", {0, 2, 9}, {0, 21845, 65535, 43690}, Par2PlanOutcome::Singular, {}},
                    PlanCase{"tooFew", {1, 2, 3}, {0, 1}, Par2PlanOutcome::TooFew, {}},
                    PlanCase{"none", {}, {0}, Par2PlanOutcome::Invalid, {}},
                    PlanCase{"twice", {4, 4}, {0, 1}, Par2PlanOutcome::Invalid, {}},
                    PlanCase{"negative", {-1}, {0}, Par2PlanOutcome::Invalid, {}},
                    PlanCase{"pastTheLast", {32768}, {0}, Par2PlanOutcome::Invalid, {}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// A set of input slices (the last one short), its recovery slices, and a rebuild of some
// of the inputs from the rest, stripe by stripe, as a caller with bounded memory does it.
struct RebuildCase {
    const char* name;
    // Number of input slices; the last of them is short.
    int32_t inputCount;
    // Full slice length in bytes; every input and recovery slice is worked at this length, with
    // zero padding.
    size_t sliceSize;
    std::vector<uint32_t> exponents;  // the recovery slices made, all offered
    // How many inputs each round drops, taken from a fresh shuffle.
    int32_t missingCount;
    // Bytes handled per stripe; the last stripe may be shorter, as 1002 in stripes of 338 gives
    // 338, 338 and 326.
    size_t stripeSize;
    unsigned seed;
};

class Par2RebuildTest : public testing::TestWithParam<RebuildCase> {};

std::vector<std::vector<uint8_t>> randomInputs(const RebuildCase& row, std::mt19937& random)
{
    std::vector<std::vector<uint8_t>> inputs(row.inputCount);
    for (auto& input : inputs) {
        // Only the last input is short, sliceSize / 3 + 1 bytes: 64 gives 22, 1002 gives 335.
        input.resize(&input == &inputs.back() ? row.sliceSize / 3 + 1 : row.sliceSize);
        for (uint8_t& byte : input) {
            byte = static_cast<uint8_t>(random());
        }
    }
    return inputs;
}

// Builds a recovery slice as the sum over all inputs of factor(i, exponent) times input i, each
// input zero-padded to sliceSize first.
std::vector<uint8_t> recoverySlice(const std::vector<std::vector<uint8_t>>& inputs, size_t sliceSize, uint32_t exponent)
{
    std::vector<uint8_t> slice(sliceSize, 0);
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::vector<uint8_t> padded = inputs[i];
        padded.resize(sliceSize, 0);
        gf16MultiplyAdd(slice.data(), padded.data(), sliceSize, par2InputFactor(int32_t(i), exponent));
    }
    return slice;
}

// The rebuilt bytes of every missing input, the whole slice, zero-padded as the inputs are.
std::vector<std::vector<uint8_t>> rebuild(const Par2RebuildPlan& plan, const RebuildCase& row,
                                          const std::vector<std::vector<uint8_t>>& inputs,
                                          const std::vector<std::vector<uint8_t>>& recovery)
{
    // For each stripe: copy the chosen recovery stripes, subtract every present input's share,
    // then solve for the missing ones. The copies keep recovery intact across rounds, and the
    // subtraction must come before the solve.
    const size_t m = plan.missingInputs.size();
    std::vector<std::vector<uint8_t>> rebuilt(m, std::vector<uint8_t>(row.sliceSize));
    for (size_t at = 0; at < row.sliceSize; at += row.stripeSize) {
        const size_t length = std::min(row.stripeSize, row.sliceSize - at);
        std::vector<std::vector<uint8_t>> stripes(m);
        std::vector<uint8_t*> recoveryStripes;
        for (size_t r = 0; r < m; ++r) {
            // recovery is indexed by exponent, not by position in plan.exponents.
            const auto& slice = recovery[plan.exponents[r]];
            stripes[r].assign(slice.begin() + at, slice.begin() + at + length);
            recoveryStripes.push_back(stripes[r].data());
        }
        for (int32_t i = 0; i < row.inputCount; ++i) {
            const bool isMissing = std::count(plan.missingInputs.begin(), plan.missingInputs.end(), i) != 0;
            // A present input that ends before this stripe adds only zero padding here, so it is
            // skipped; otherwise only its real bytes are passed, such as 335 of a 338-byte stripe.
            if (!isMissing && inputs[i].size() > at) {
                const size_t present = std::min(length, inputs[i].size() - at);
                par2SubtractPresentInput(plan, i, inputs[i].data() + at, present, recoveryStripes, length);
            }
        }
        std::vector<uint8_t*> outputs;
        for (auto& out : rebuilt) {
            outputs.push_back(out.data() + at);
        }
        // The solve takes the recovery stripes as read-only, so the pointers are converted to
        // const.
        par2SolveMissing(plan, std::vector<const uint8_t*>(recoveryStripes.begin(), recoveryStripes.end()), outputs,
                         length);
    }
    return rebuilt;
}

TEST_P(Par2RebuildTest, RebuildsRandomSetsOfMissingInputs)
{
    const RebuildCase& row = GetParam();
    std::mt19937 random(row.seed);
    const auto inputs = randomInputs(row, random);
    // Sized by the highest exponent plus one so each slice sits at its exponent; with 65534 most
    // entries stay empty.
    std::vector<std::vector<uint8_t>> recovery(*std::max_element(row.exponents.begin(), row.exponents.end()) + 1);
    for (uint32_t exponent : row.exponents) {
        recovery[exponent] = recoverySlice(inputs, row.sliceSize, exponent);
    }
    // Four rounds over the same slices, each losing a different random set of inputs: the first
    // missingCount of a shuffled list of indices.
    for (int round = 0; round < 4; ++round) {
        std::vector<int32_t> order(row.inputCount);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        const std::vector<int32_t> missing(order.begin(), order.begin() + row.missingCount);
        Par2RebuildPlan plan;
        ASSERT_EQ(par2PlanRebuild(missing, row.exponents, plan), Par2PlanOutcome::Ready);
        const auto rebuilt = rebuild(plan, row, inputs, recovery);
        for (size_t j = 0; j < missing.size(); ++j) {
            // rebuild returns whole slices, so the expected input is padded with zeros the same
            // way before comparing.
            std::vector<uint8_t> expected = inputs[missing[j]];
            expected.resize(row.sliceSize, 0);
            ASSERT_EQ(rebuilt[j], expected) << "round " << round << ", input " << missing[j];
        }
    }
}

// Rows cover one stripe per slice, uneven stripes, every input lost with as many recovery slices,
// high exponents, and 60 inputs with 28 lost.
INSTANTIATE_TEST_SUITE_P(Rows, Par2RebuildTest,
                         testing::Values(RebuildCase{"oneOfTwo", 2, 64, {0}, 1, 64, 1},
                                         RebuildCase{"twoOfTen", 10, 4096, {0, 1}, 2, 1000, 2},
                                         RebuildCase{"threeOfTwelveUnevenStripes", 12, 1002, {0, 1, 2, 3}, 3, 338, 3},
                                         RebuildCase{"allOfFive", 5, 200, {0, 1, 2, 3, 4}, 5, 200, 4},
                                         RebuildCase{"highExponents", 9, 160, {7, 100, 1000, 65534}, 4, 48, 5},
                                         RebuildCase{"manyOfMany",
                                                     60,
                                                     64,
                                                     {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
                                                     28,
                                                     32,
                                                     6}),
                         [](const testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

}  // namespace
