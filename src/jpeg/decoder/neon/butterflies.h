// The one-dimensional transforms of the accurate inverse DCT, on four columns or rows at a time.
//
// Weights have 13 fractional bits. They are the flow graph of Loeffler, Ligtenberg and Moschytz multiplied
// out: the sums are the same to the bit, and suit the targets' paired multiplications better.
#pragma once

#include <array>

#include "simd/simd.h"

namespace korvo::idct {

inline constexpr int kWeightBits = 13;
inline constexpr int kCarriedBits = 2;  // fractional bits kept between the two passes
inline constexpr int kGainBits = 3;     // the two passes together gain a factor of eight

// What is added before a right shift by `bits` to round.
constexpr int32_t halfOf(int bits) { return 1 << (bits - 1); }

// Frequencies 1 and 3 of a 4-point transform, which are 2 and 6 of an 8-point one, at its outer and inner
// samples.
inline constexpr int16_t kOuterWeights[] = {10703, 4433};
inline constexpr int16_t kInnerWeights[] = {4433, -10704};

// The counterpart of simd::Pairs for values that need all 32 bits.
struct WidePairs {
    simd::I32x4 firsts, seconds;
};

KORVO_INLINE simd::I32x4 weightedSum(WidePairs pairs, int16_t weightA, int16_t weightB) {
    return pairs.firsts * simd::splat<int32_t>(weightA) + pairs.seconds * simd::splat<int32_t>(weightB);
}

// Entry k pairs frequency k with frequency k + 4.
template <class Pair>
using Spectrum = Pair[4];

template <size_t Size>
using Samples = std::array<simd::I32x4, Size>;

// The odd frequencies' share of one sample.
template <class Pair>
KORVO_INLINE simd::I32x4 oddPart(const Spectrum<Pair>& f, int16_t w1, int16_t w3, int16_t w5, int16_t w7) {
    return weightedSum(f[1], w1, w5) + weightedSum(f[3], w3, w7);
}

// Eight frequencies to `Size` samples, each the mean of 8 / Size full-size ones.
template <int Size>
struct Butterfly;

template <>
struct Butterfly<8> {
    static constexpr int kBits = kWeightBits;

    template <class Pair>
    KORVO_INLINE static Samples<8> apply(const Spectrum<Pair>& f, simd::I32x4 bias) {
        constexpr int16_t kOne = 1 << kWeightBits;
        const auto sum = weightedSum(f[0], kOne, kOne) + bias;
        const auto difference = weightedSum(f[0], kOne, -kOne) + bias;
        const auto outer = weightedSum(f[2], kOuterWeights[0], kOuterWeights[1]);
        const auto inner = weightedSum(f[2], kInnerWeights[0], kInnerWeights[1]);
        const Samples<4> even = {sum + outer, difference + inner, difference - inner, sum - outer};
        const Samples<4> odd = {oddPart(f, 11363, 9633, 6437, 2260), oddPart(f, 9633, -2259, -11362, -6436),
                                oddPart(f, 6437, -11362, 2261, 9633), oddPart(f, 2260, -6436, 9633, -11363)};
        return {even[0] + odd[0], even[1] + odd[1], even[2] + odd[2], even[3] + odd[3],
                even[3] - odd[3], even[2] - odd[2], even[1] - odd[1], even[0] - odd[0]};
    }
};

template <>
struct Butterfly<4> {
    static constexpr int kBits = kWeightBits + 1;

    template <class Pair>
    KORVO_INLINE static Samples<4> apply(const Spectrum<Pair>& f, simd::I32x4 bias) {
        const auto mean = weightedSum(f[0], 1 << kBits, 0) + bias;
        const auto bend = weightedSum(f[2], 15137, -6270);
        const auto outer = oddPart(f, 20995, 7373, -4926, -4176);
        const auto inner = oddPart(f, 8697, -17799, 11893, -1730);
        return {mean + bend + outer, mean - bend + inner, mean - bend - inner, mean + bend - outer};
    }
};

template <>
struct Butterfly<2> {
    static constexpr int kBits = kWeightBits + 2;

    template <class Pair>
    KORVO_INLINE static Samples<2> apply(const Spectrum<Pair>& f, simd::I32x4 bias) {
        const auto mean = bias - weightedSum(f[0], -(1 << kBits), 0);  // only the negative weight fits
        const auto slope = oddPart(f, 29692, -10426, 6967, -5906);
        return {mean + slope, mean - slope};
    }
};

// The bits that the first pass drops from a butterfly's results, and the second.
template <int Size>
inline constexpr int kColumnShift = Butterfly<Size>::kBits - kCarriedBits;
template <int Size>
inline constexpr int kRowShift = Butterfly<Size>::kBits + kCarriedBits + kGainBits;

// The first pass, rounded but not yet shifted by kColumnShift.
template <int Size, class Pair>
KORVO_INLINE Samples<Size> downColumns(const Spectrum<Pair>& f) {
    return Butterfly<Size>::apply(f, simd::splat<int32_t>(halfOf(kColumnShift<Size>)));
}

// The second pass: entry j is sample j of four rows, without the level shift.
template <int Size, class Pair>
KORVO_INLINE Samples<Size> alongRows(const Spectrum<Pair>& f) {
    Samples<Size> samples = Butterfly<Size>::apply(f, simd::splat<int32_t>(halfOf(kRowShift<Size>)));
#pragma GCC unroll 8
    for (auto& column : samples) column = column >> kRowShift<Size>;
    return samples;
}

}  // namespace korvo::idct
