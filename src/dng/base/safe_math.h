// 32-bit arithmetic that reports overflow. Each function writes its result only when it succeeds.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

namespace korvo::dng {

template <typename Narrow, typename Wide>
constexpr bool storeIfItFits(Wide exact, Narrow* result) {
    if (!std::in_range<Narrow>(exact)) return false;
    *result = static_cast<Narrow>(exact);
    return true;
}

constexpr bool SafeUint32Mult(uint32_t a, uint32_t b, uint32_t* result) {
    return storeIfItFits(uint64_t{a} * b, result);
}
constexpr bool SafeUint32Add(uint32_t a, uint32_t b, uint32_t* result) {
    return storeIfItFits(uint64_t{a} + b, result);
}
constexpr bool SafeInt32Sub(int32_t a, int32_t b, int32_t* result) {
    return storeIfItFits(int64_t{a} - b, result);
}

// The quotient rounded up; 0 when `b` is 0.
constexpr uint32_t SafeUint32DivideUp(uint32_t a, uint32_t b) {
    return a == 0 || b == 0 ? 0 : (a - 1) / b + 1;
}

constexpr bool RoundUpUint32ToMultiple(uint32_t value, uint32_t multiple, uint32_t* result) {
    return multiple != 0 && SafeUint32Mult(SafeUint32DivideUp(value, multiple), multiple, result);
}

// Rounds a count of samples up so that they fill whole 16-byte vectors.
constexpr bool RoundUpForPixelSize(uint32_t count, uint32_t pixelSize, uint32_t* result) {
    constexpr uint32_t kVectorBytes = 16;
    const bool sharesAVector = std::has_single_bit(pixelSize) && pixelSize < kVectorBytes;
    return RoundUpUint32ToMultiple(count, sharesAVector ? kVectorBytes / pixelSize : kVectorBytes, result);
}

}  // namespace korvo::dng
