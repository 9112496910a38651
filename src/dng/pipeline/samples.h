// Writing one loop for all four pixel types.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "dng/base/error.h"
#include "dng/container/tiff_types.h"

namespace korvo::dng {

// Calls `body.operator()<Sample>()` with the C++ type of a pixel type.
template <typename Body>
void withSampleType(uint32_t pixelType, Body&& body) {
    switch (pixelType) {
        case kTypeByte: return body.template operator()<uint8_t>();
        case kTypeShort: return body.template operator()<uint16_t>();
        case kTypeLong: return body.template operator()<uint32_t>();
        case kTypeFloat: return body.template operator()<float>();
        default: ThrowProgramError();
    }
}

// The value that stands for white.
template <typename Sample>
inline constexpr double kFullScale = std::is_floating_point_v<Sample> ? 1.0
                                                                      : std::numeric_limits<Sample>::max();

// A sample on the scale 0..1. Single precision would lose the low bits of 32-bit integers.
template <typename Sample>
using UnitValue = std::conditional_t<std::is_same_v<Sample, uint32_t>, double, float>;

// What one code value is on that scale.
template <typename Sample>
inline constexpr auto kCodeStep = static_cast<UnitValue<Sample>>(1 / kFullScale<Sample>);

template <typename Sample>
UnitValue<Sample> toUnit(Sample sample) {
    return static_cast<UnitValue<Sample>>(sample) * kCodeStep<Sample>;
}

// Clips to 0..1, where NaN counts as 1, and rounds to the nearest code.
template <typename Sample>
Sample fromUnit(UnitValue<Sample> value) {
    using Value = UnitValue<Sample>;
    value = value < 1 ? value : 1;
    value = value > 0 ? value : 0;
    if constexpr (std::is_floating_point_v<Sample>) {
        return value;
    } else {
        return static_cast<Sample>(value * static_cast<Value>(kFullScale<Sample>) + Value{0.5});
    }
}

}  // namespace korvo::dng
