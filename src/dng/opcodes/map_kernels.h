// Mapping samples in place through a table or a polynomial. Steps count samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvo::dng {

// `coefficients` holds degree + 1 values, the constant first.
template <typename Value>
Value evaluatePolynomial(const float* coefficients, uint32_t degree, Value x) {
    // The two forms round differently, so which degree takes which is part of the result.
    constexpr uint32_t kHighestNestedDegree = 4;
    if (degree <= kHighestNestedDegree) {
        Value sum = coefficients[degree];
        while (degree-- > 0) sum = coefficients[degree] + x * sum;
        return sum;
    }
    Value sum = coefficients[0];
    Value power = 1;
    for (uint32_t i = 1; i <= degree; ++i) {
        power *= x;
        sum += coefficients[i] * power;
    }
    return sum;
}

// Three nested dimensions, the last innermost. The table has 65536 entries.
void doMapArea16(uint16_t* data, uint32_t count0, uint32_t count1, uint32_t count2, ptrdiff_t step0,
                 ptrdiff_t step1, ptrdiff_t step2, const uint16_t* table);

// These map every `rowPitch`-th of `rows` rows, which lie `rowAdvance` apart, and every `colPitch`-th of
// `cols` columns. The polynomial works on the scale 0..1, and its result is clipped to that.
void doMapPoly16(uint16_t* data, ptrdiff_t rowAdvance, uint32_t rows, uint32_t cols, uint32_t rowPitch,
                 uint32_t colPitch, const float* coefficients, uint32_t degree, uint32_t firstPlane,
                 uint32_t planes, ptrdiff_t colStep);
// All planes of interleaved samples.
void doMapPoly16(uint16_t* data, ptrdiff_t rowAdvance, uint32_t rows, uint32_t cols, uint32_t rowPitch,
                 uint32_t colPitch, const float* coefficients, uint32_t degree, uint32_t planes);
void doMapPoly32(float* data, ptrdiff_t rowAdvance, uint32_t rows, uint32_t cols, uint32_t rowPitch,
                 uint32_t colPitch, const float* coefficients, uint32_t degree, uint32_t planes);

}  // namespace korvo::dng
