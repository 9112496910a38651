// YCbCr to RGB (T.871) in fixed point, for single pixels and for vectors: the two agree to the bit.
#pragma once

#include "simd/simd.h"

namespace korvo {

// The chroma sample of a gray pixel, and the sample of a block without coefficients.
inline constexpr uint8_t kNeutralSample = 128;

// In 14 fractional bits, and for green in 15.
inline constexpr int16_t kRedPerCr = 22971;
inline constexpr int16_t kBluePerCb = 29033;
inline constexpr int16_t kGreenPerCb = -11277;
inline constexpr int16_t kGreenPerCr = -23401;

// What chroma adds to the luma of a pixel, before the clamp.
template <class Value>
struct ChromaOffsets {
    Value red, green, blue;
};

// For chroma centred on zero.
constexpr ChromaOffsets<int> chromaOffsets(int cb, int cr) {
    return {(kRedPerCr * cr + (1 << 13)) >> 14, (kGreenPerCb * cb + kGreenPerCr * cr + (1 << 14)) >> 15,
            (kBluePerCb * cb + (1 << 13)) >> 14};
}

KORVO_INLINE ChromaOffsets<simd::I16x8> chromaOffsets(simd::I16x8 cb, simd::I16x8 cr) {
    using namespace simd;
    return {multiplyQ15(cr + cr, splat<int16_t>(kRedPerCr)),
            descale<15>(weightedSum(cb, kGreenPerCb, cr, kGreenPerCr)),
            multiplyQ15(cb + cb, splat<int16_t>(kBluePerCb))};
}

}  // namespace korvo
