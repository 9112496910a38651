// Conversions to 32-bit integers that are defined for every value, and alike on every processor.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace korvo::dng {

// Truncates toward zero, saturating at the limits of `Integer`. NaN gives 0.
template <typename Integer>
Integer truncateTo(double value) {
    static_assert(sizeof(Integer) <= sizeof(int32_t), "the limits must be exact as doubles");
    using Limits = std::numeric_limits<Integer>;
    return std::isnan(value) ? 0
                             : static_cast<Integer>(std::clamp<double>(value, Limits::min(), Limits::max()));
}

// Halves go away from zero.
inline int32_t roundToInt32(double value) {
    return truncateTo<int32_t>(value > 0 ? value + 0.5 : value - 0.5);
}

// Halves go up; negative values give 0.
inline uint32_t roundToUint32(double value) { return truncateTo<uint32_t>(value + 0.5); }

constexpr int32_t saturateToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace korvo::dng
