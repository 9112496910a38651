// The 8 x 8 block, and the order in which its coefficients are coded.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

#include <array>
#include <bit>
#include <cstdint>

#include "foundation/jpeg_zigzag.h"

namespace korvo::encoder {

inline constexpr int kBlockSide = 8;
inline constexpr int kBlockSize = kBlockSide * kBlockSide;
inline constexpr int kLastCoefficient = kBlockSize - 1;
inline constexpr uint8_t kCentreSample = 128;

// Entry k is the row-major index of zigzag position k.
inline constexpr auto kNaturalOrder = naturalOrder();

// A set of zigzag positions: bit k stands for position k.
using PositionSet = uint64_t;

constexpr PositionSet positionsBefore(int position) { return (PositionSet{1} << position) - 1; }

constexpr PositionSet positionsBetween(int first, int last) {
    return (~PositionSet{0} >> (kLastCoefficient - last)) & ~positionsBefore(first);
}

// Removes the lowest position from a set that is not empty, and returns it.
inline int takeFirst(PositionSet& set) {
    const int position = std::countr_zero(set);
    set &= set - 1;
    return position;
}

}  // namespace korvo::encoder
