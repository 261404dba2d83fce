/*
 * Stores matrices over GF(2^16) as rows of little-endian words and inverts them by Gauss-Jordan
 * elimination on [matrix | identity]. par2PlanRebuild checks the missing inputs and tries the
 * first M offered exponents. Only when their matrix is singular does it build an echelon of
 * independent rows from the offered exponents in order, then invert the matrix of those. The plan
 * then drives each stripe: par2SubtractPresentInput for every present input, then par2SolveMissing
 * with the plan's inverse.
 */
#include "engine/par2/gf16_matrix.h"

#include "engine/par2/gf16.h"
#include "engine/par2/gf16_region.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t* rowBytes(Gf16Matrix& matrix, int32_t row)
{
    // Casting to size_t before multiplying keeps large row offsets from overflowing int32_t.
    return matrix.bytes.data() + size_t(row) * size_t(matrix.columns) * 2;
}

size_t rowByteCount(const Gf16Matrix& matrix)
{
    return size_t(matrix.columns) * 2;
}

// row *= factor, through a scratch row of the matrix's width.
void scaleRow(Gf16Matrix& matrix, int32_t row, uint16_t factor, std::vector<uint8_t>& scratch)
{
    // Multiply-add XORs into its destination, so doing it in place would give row ^ factor*row; a
    // zeroed scratch receives factor*row alone.
    std::fill(scratch.begin(), scratch.end(), uint8_t{0});
    gf16MultiplyAdd(scratch.data(), rowBytes(matrix, row), rowByteCount(matrix), factor);
    std::memcpy(rowBytes(matrix, row), scratch.data(), rowByteCount(matrix));
}

// [matrix | identity], the start of Gauss-Jordan elimination.
Gf16Matrix augmentWithIdentity(const Gf16Matrix& matrix)
{
    const int32_t size = matrix.rows;
    Gf16Matrix augmented = gf16ZeroMatrix(size, 2 * size);
    for (int32_t row = 0; row < size; ++row) {
        // The source is square, so its rows are size words apart, half the augmented stride.
        std::memcpy(rowBytes(augmented, row), matrix.bytes.data() + size_t(row) * size * 2, size_t(size) * 2);
        gf16SetMatrixCell(augmented, row, size + row, 1);
    }
    return augmented;
}

// Makes column `column` of the augmented matrix a unit column: a row at or below the
// diagonal with a nonzero cell there becomes the pivot row, scaled to 1, and its multiples
// are subtracted from every other row. False when the column has no such row.
bool eliminateColumn(Gf16Matrix& augmented, int32_t column, std::vector<uint8_t>& scratch)
{
    int32_t pivot = column;
    // Rows above the diagonal already hold earlier pivots, so the search starts at the diagonal.
    while (pivot < augmented.rows && gf16MatrixCell(augmented, pivot, column) == 0) {
        ++pivot;
    }
    if (pivot == augmented.rows) {
        return false;
    }
    if (pivot != column) {
        // Whole rows are swapped, identity half included, so the right half keeps tracking every
        // row operation.
        std::swap_ranges(rowBytes(augmented, pivot), rowBytes(augmented, pivot) + rowByteCount(augmented),
                         rowBytes(augmented, column));
    }
    // Scaling the pivot to 1 makes factor times the pivot row cancel a row's cell exactly, since
    // adding is subtracting.
    scaleRow(augmented, column, gf16Inverse(gf16MatrixCell(augmented, column, column)), scratch);
    // Cells left of `column` are zero in the pivot row: the row operations start at it.
    const size_t offset = size_t(column) * 2;
    const size_t length = rowByteCount(augmented) - offset;
    for (int32_t row = 0; row < augmented.rows; ++row) {
        const uint16_t factor = gf16MatrixCell(augmented, row, column);
        if (row != column && factor != 0) {
            gf16MultiplyAdd(rowBytes(augmented, row) + offset, rowBytes(augmented, column) + offset, length, factor);
        }
    }
    return true;
}

std::vector<uint8_t> recoveryRow(std::span<const int32_t> missingInputs, uint32_t exponent)
{
    // One row of the rebuild matrix, c_j^exponent for each missing input, laid out like a matrix
    // row.
    std::vector<uint8_t> row(missingInputs.size() * 2);
    for (size_t j = 0; j < missingInputs.size(); ++j) {
        const uint16_t factor = par2InputFactor(missingInputs[j], exponent);
        row[2 * j] = static_cast<uint8_t>(factor & 0xFF);
        row[2 * j + 1] = static_cast<uint8_t>(factor >> 8);
    }
    return row;
}

// Echelon rows of the exponents taken so far, each scaled to 1 at its own pivot column and
// zero at the pivots of the rows before it.
struct Echelon {
    Gf16Matrix rows;
    std::vector<int32_t> pivotColumns;
    std::vector<uint32_t> exponents;
};

// Adds the row of `exponent` to the echelon when it is independent of the rows there.
void offerExponent(Echelon& echelon, std::span<const int32_t> missingInputs, uint32_t exponent)
{
    std::vector<uint8_t> row = recoveryRow(missingInputs, exponent);
    // The candidate has the echelon's width; echelon.rows is allocated M by M up front, and only
    // its first pivotColumns.size() rows are filled.
    Gf16Matrix candidate{1, echelon.rows.columns, std::move(row)};
    // Clears the candidate at each earlier pivot in the order the rows were added. A later row is
    // zero at earlier pivots, so it cannot undo them; a zero factor changes nothing.
    for (size_t k = 0; k < echelon.pivotColumns.size(); ++k) {
        const uint16_t factor = gf16MatrixCell(candidate, 0, echelon.pivotColumns[k]);
        gf16MultiplyAdd(candidate.bytes.data(), rowBytes(echelon.rows, int32_t(k)), candidate.bytes.size(), factor);
    }
    int32_t pivot = 0;
    while (pivot < candidate.columns && gf16MatrixCell(candidate, 0, pivot) == 0) {
        ++pivot;
    }
    // All zero: the exponent depends on those already taken and is dropped.
    if (pivot == candidate.columns) {
        return;
    }
    std::vector<uint8_t> scratch(candidate.bytes.size());
    scaleRow(candidate, 0, gf16Inverse(gf16MatrixCell(candidate, 0, pivot)), scratch);
    // Written to the next free row. No more than M rows are ever added, since width M allows at
    // most M independent rows and the caller stops there.
    std::memcpy(rowBytes(echelon.rows, int32_t(echelon.pivotColumns.size())), candidate.bytes.data(),
                candidate.bytes.size());
    echelon.pivotColumns.push_back(pivot);
    echelon.exponents.push_back(exponent);
}

// The first exponents, in the order offered, whose rows are independent; as many as there
// are missing inputs when the offered ones reach that rank, fewer otherwise.
std::vector<uint32_t> independentExponents(std::span<const int32_t> missingInputs,
                                           std::span<const uint32_t> availableExponents)
{
    const int32_t size = int32_t(missingInputs.size());
    Echelon echelon{gf16ZeroMatrix(size, size), {}, {}};
    for (uint32_t exponent : availableExponents) {
        if (int32_t(echelon.exponents.size()) == size) {
            break;
        }
        offerExponent(echelon, missingInputs, exponent);
    }
    return echelon.exponents;
}

bool validMissingInputs(std::span<const int32_t> missingInputs)
{
    // Sorting a copy puts any duplicate index next to its twin, while the caller's order is kept
    // for the plan.
    std::vector<int32_t> sorted(missingInputs.begin(), missingInputs.end());
    std::sort(sorted.begin(), sorted.end());
    // An empty list fails here: having nothing missing is Invalid.
    const bool inRange = !sorted.empty() && sorted.front() >= 0 && sorted.back() < par2MaxInputSlices;
    return inRange && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

bool invertForExponents(Par2RebuildPlan& plan, std::vector<uint32_t> exponents)
{
    plan.exponents = std::move(exponents);
    // plan.inverse starts as the rebuild matrix and is inverted in place; a failed try leaves it
    // undefined, and the next try overwrites it.
    plan.inverse = par2RecoveryMatrix(plan.missingInputs, plan.exponents);
    return gf16InvertMatrix(plan.inverse);
}

}  // namespace

Gf16Matrix gf16ZeroMatrix(int32_t rows, int32_t columns)
{
    return Gf16Matrix{rows, columns, std::vector<uint8_t>(size_t(rows) * size_t(columns) * 2)};
}

uint16_t gf16MatrixCell(const Gf16Matrix& matrix, int32_t row, int32_t column)
{
    const size_t at = (size_t(row) * size_t(matrix.columns) + size_t(column)) * 2;
    return static_cast<uint16_t>(matrix.bytes[at] | (matrix.bytes[at + 1] << 8));
}

void gf16SetMatrixCell(Gf16Matrix& matrix, int32_t row, int32_t column, uint16_t value)
{
    const size_t at = (size_t(row) * size_t(matrix.columns) + size_t(column)) * 2;
    matrix.bytes[at] = static_cast<uint8_t>(value & 0xFF);
    matrix.bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

bool gf16InvertMatrix(Gf16Matrix& matrix)
{
    if (matrix.rows != matrix.columns) {
        return false;
    }
    const int32_t size = matrix.rows;
    Gf16Matrix augmented = augmentWithIdentity(matrix);
    std::vector<uint8_t> scratch(rowByteCount(augmented));
    // Example: [[0,1],[1,0]] has a zero at (0,0), so row 1 becomes the pivot and the rows swap.
    // The right half ends as [[0,1],[1,0]], because the matrix is its own inverse.
    for (int32_t column = 0; column < size; ++column) {
        if (!eliminateColumn(augmented, column, scratch)) {
            return false;
        }
    }
    for (int32_t row = 0; row < size; ++row) {
        // Copies back the right half, which now holds the inverse.
        std::memcpy(matrix.bytes.data() + size_t(row) * size * 2, rowBytes(augmented, row) + size_t(size) * 2,
                    size_t(size) * 2);
    }
    return true;
}

Gf16Matrix par2RecoveryMatrix(std::span<const int32_t> missingInputs, std::span<const uint32_t> exponents)
{
    Gf16Matrix matrix = gf16ZeroMatrix(int32_t(exponents.size()), int32_t(missingInputs.size()));
    for (size_t r = 0; r < exponents.size(); ++r) {
        const std::vector<uint8_t> row = recoveryRow(missingInputs, exponents[r]);
        std::copy(row.begin(), row.end(), rowBytes(matrix, int32_t(r)));
    }
    return matrix;
}

Par2PlanOutcome par2PlanRebuild(std::span<const int32_t> missingInputs, std::span<const uint32_t> availableExponents,
                                Par2RebuildPlan& plan)
{
    if (!validMissingInputs(missingInputs)) {
        return Par2PlanOutcome::Invalid;
    }
    if (availableExponents.size() < missingInputs.size()) {
        return Par2PlanOutcome::TooFew;
    }
    plan.missingInputs.assign(missingInputs.begin(), missingInputs.end());
    // The first M exponents, in order of preference, cost a single inversion.
    const auto firstExponents = availableExponents.first(missingInputs.size());
    if (invertForExponents(plan, {firstExponents.begin(), firstExponents.end()})) {
        return Par2PlanOutcome::Ready;
    }
    // Reached only when that fails. The echelon rows are reduced forms, so the matrix of the
    // chosen exponents' original rows must still be inverted.
    std::vector<uint32_t> chosen = independentExponents(missingInputs, availableExponents);
    if (chosen.size() == missingInputs.size() && invertForExponents(plan, std::move(chosen))) {
        return Par2PlanOutcome::Ready;
    }
    // There are fewer than M independent rows among all the exponents offered.
    return Par2PlanOutcome::Singular;
}

void par2AddInputShare(int32_t inputIndex, const uint8_t* input, size_t inputByteCount,
                       std::span<const uint32_t> exponents, std::span<uint8_t* const> recoveryStripes,
                       size_t stripeByteCount)
{
    for (size_t r = 0; r < exponents.size(); ++r) {
        // Tables are built once per recovery slice and reused over the whole stripe.
        const Gf16Factor factor = gf16PrepareFactor(par2InputFactor(inputIndex, exponents[r]));
        gf16MultiplyAddPadded(recoveryStripes[r], stripeByteCount, input, inputByteCount, factor);
    }
}

void par2SubtractPresentInput(const Par2RebuildPlan& plan, int32_t inputIndex, const uint8_t* input,
                              size_t inputByteCount, std::span<uint8_t* const> recoveryStripes, size_t stripeByteCount)
{
    par2AddInputShare(inputIndex, input, inputByteCount, plan.exponents, recoveryStripes, stripeByteCount);
}

void par2SolveMissing(const Par2RebuildPlan& plan, std::span<const uint8_t* const> recoveryStripes,
                      std::span<uint8_t* const> missingStripes, size_t byteCount)
{
    for (size_t j = 0; j < plan.missingInputs.size(); ++j) {
        // Zeroed first because each multiply-add accumulates: missing_j is the sum over r of
        // inverse[j][r] times recovery stripe r.
        std::memset(missingStripes[j], 0, byteCount);
        for (size_t r = 0; r < plan.exponents.size(); ++r) {
            // The uint16_t overload skips a zero cell, plainly XORs for 1, and otherwise prepares
            // the factor's tables on each call.
            gf16MultiplyAdd(missingStripes[j], recoveryStripes[r], byteCount,
                            gf16MatrixCell(plan.inverse, int32_t(j), int32_t(r)));
        }
    }
}
