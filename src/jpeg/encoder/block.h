// The 8 x 8 block, and the order in which its coefficients are coded.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

#include <array>
#include <bit>
#include <cstdint>

namespace korvo::encoder {

inline constexpr int kBlockSide = 8;
inline constexpr int kBlockSize = kBlockSide * kBlockSide;
inline constexpr int kLastCoefficient = kBlockSize - 1;
inline constexpr uint8_t kCentreSample = 128;

// Entry k is the row-major index of zigzag position k (T.81 figure A.6).
inline constexpr auto kNaturalOrder = [] {
    std::array<uint8_t, kBlockSize> order{};
    size_t next = 0;
    for (int diagonal = 0; diagonal < 2 * kBlockSide - 1; ++diagonal) {
        for (int step = 0; step <= diagonal; ++step) {
            const int row = diagonal % 2 == 1 ? step : diagonal - step;
            const int column = diagonal - row;
            if (row < kBlockSide && column < kBlockSide) {
                order[next++] = static_cast<uint8_t>(row * kBlockSide + column);
            }
        }
    }
    return order;
}();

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
