// The 4 x 4 inverse DCT of a block's lowest frequencies, in its two passes, four columns or rows at a time.
#pragma once

#include "jpeg/decoder/neon/butterflies.h"

namespace korvo::idct {

// Frequencies 0..3 to samples 0..3, with kCarriedBits fractional bits.
KORVO_INLINE Samples<4> fourPointColumns(const simd::I32x4 (&f)[4]) {
    constexpr int kShift = kWeightBits - kCarriedBits;
    const auto rounded = [&](const int16_t(&weights)[2]) {
        return (weightedSum({f[1], f[3]}, weights[0], weights[1]) + simd::splat<int32_t>(halfOf(kShift))) >>
               kShift;
    };
    const auto sum = (f[0] + f[2]) << kCarriedBits, difference = (f[0] - f[2]) << kCarriedBits;
    const auto outer = rounded(kOuterWeights), inner = rounded(kInnerWeights);
    return {sum + outer, difference + inner, difference - inner, sum - outer};
}

// Takes four rows of first-pass results; entry j of the answer is sample j of each, without the level shift.
KORVO_INLINE Samples<4> fourPointRows(const Samples<4>& rows) {
    constexpr int kShift = kRowShift<8>;
    simd::I32x4 f[] = {rows[0], rows[1], rows[2], rows[3]};
    simd::transpose(f);
    const auto mean = f[0] + simd::splat<int32_t>(halfOf(kShift - kWeightBits));
    const auto sum = (mean + f[2]) << kWeightBits, difference = (mean - f[2]) << kWeightBits;
    const auto outer = weightedSum({f[1], f[3]}, kOuterWeights[0], kOuterWeights[1]);
    const auto inner = weightedSum({f[1], f[3]}, kInnerWeights[0], kInnerWeights[1]);
    return {(sum + outer) >> kShift, (difference + inner) >> kShift, (difference - inner) >> kShift,
            (sum - outer) >> kShift};
}

}  // namespace korvo::idct
