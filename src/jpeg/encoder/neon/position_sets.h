// Finds the coefficients of a block that matter, so that coders never visit the others.
#pragma once

#include "jpeg/encoder/block.h"
#include "simd/simd.h"

namespace korvo::encoder {

// The zigzag positions at which `test`, given a row of the block, leaves its mask clear.
template <class Test>
KORVO_INLINE PositionSet positionsFailing(const int16_t* block, Test test) {
    using namespace simd;

    // One bit for each row fits the whole block's answers into a vector, where one look-up reorders them.
    I16x8 rowBits = splat<int16_t>(0);
#pragma GCC unroll 8
    for (int row = 0; row < kBlockSide; ++row) {
        rowBits = rowBits | (test(load(block + row * kBlockSide)) & splat<int16_t>(1 << row));
    }

    static constexpr auto kPlaces = [] {
        struct {
            uint8_t byte[kBlockSize];
            uint8_t bit[kBlockSize];
        } places{};
        for (int k = 0; k < kBlockSize; ++k) {
            places.byte[k] = kNaturalOrder[k] % kBlockSide * sizeof(int16_t);
            places.bit[k] = 1 << kNaturalOrder[k] / kBlockSide;
        }
        return places;
    }();
    PositionSet passing = 0;
#pragma GCC unroll 4
    for (int k = 0; k < kBlockSize; k += U8x16::kLanes) {
        const U8x16 answers =
            lookUpBytes(as<uint8_t>(rowBits), load(kPlaces.byte + k)) & load(kPlaces.bit + k);
        passing |= PositionSet{nonZeroLanes(answers)} << k;
    }
    return ~passing;
}

KORVO_INLINE PositionSet nonZeroPositions(const int16_t* block) {
    return positionsFailing(block, [](simd::I16x8 row) { return equal(row, simd::splat<int16_t>(0)); });
}

KORVO_INLINE PositionSet positionsReaching(const int16_t* block, int magnitude) {
    const auto limit = simd::splat<int16_t>(static_cast<int16_t>(magnitude));
    return positionsFailing(block, [limit](simd::I16x8 row) { return greater(limit, abs(row)); });
}

}  // namespace korvo::encoder
