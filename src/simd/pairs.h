// Four pairs of 16-bit values, held in the form in which each target multiplies them fastest. A transform
// that keeps its values paired between passes never has to interleave them again.
#pragma once

#include "simd/shuffle.h"
#include "simd/vector.h"

namespace korvo::simd {

#if KORVO_NEON
struct Pairs {
    int16x4_t firsts, seconds;
};
#else
struct Pairs {
    I16x8 interleaved;
};
#endif

// Pair i is (a[i], b[i]).
KORVO_INLINE Pairs lowPairs(I16x8 a, I16x8 b) {
#if KORVO_NEON
    return {vget_low_s16(a.native), vget_low_s16(b.native)};
#else
    return {zipLow(a, b)};
#endif
}

// Pair i is (a[4 + i], b[4 + i]).
KORVO_INLINE Pairs highPairs(I16x8 a, I16x8 b) {
#if KORVO_NEON
    return {vget_high_s16(a.native), vget_high_s16(b.native)};
#else
    return {zipHigh(a, b)};
#endif
}

// Pair i is the low 16 bits of a[i] >> Bits and of b[i] >> Bits, for Bits in 1..16.
template <int Bits>
KORVO_INLINE Pairs shiftToPairs(I32x4 a, I32x4 b) {
#if KORVO_NEON
    return {vshrn_n_s32(a.native, Bits), vshrn_n_s32(b.native, Bits)};
#else
    return {{_mm_blend_epi16((a >> Bits).native, (b << (16 - Bits)).native, 0xAA)}};
#endif
}

// Lane i is pair i's first value * weightA + its second * weightB.
KORVO_INLINE I32x4 weightedSum(Pairs pairs, int16_t weightA, int16_t weightB) {
#if KORVO_NEON
    return {vmlal_n_s16(vmull_n_s16(pairs.firsts, weightA), pairs.seconds, weightB)};
#else
    const I16x8 weights =
        make<int16_t>(weightA, weightB, weightA, weightB, weightA, weightB, weightA, weightB);
    return {_mm_madd_epi16(pairs.interleaved.native, weights.native)};
#endif
}

// Transposes a 4 x 4 block of pairs.
KORVO_INLINE void transpose(Pairs (&rows)[4]) {
#if KORVO_NEON
    const auto whole = [&](int i) { return vcombine_s16(rows[i].firsts, rows[i].seconds); };
    const int16x8x2_t upper = vtrnq_s16(whole(0), whole(1)), lower = vtrnq_s16(whole(2), whole(3));
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i) {
        const int32x4x2_t v =
            vtrnq_s32(vreinterpretq_s32_s16(upper.val[i]), vreinterpretq_s32_s16(lower.val[i]));
        const int16x8_t near = vreinterpretq_s16_s32(v.val[0]), far = vreinterpretq_s16_s32(v.val[1]);
        rows[i] = {vget_low_s16(near), vget_high_s16(near)};
        rows[i + 2] = {vget_low_s16(far), vget_high_s16(far)};
    }
#else
    const auto whole = [&](int i) { return as<int32_t>(rows[i].interleaved); };
    I32x4 words[] = {whole(0), whole(1), whole(2), whole(3)};
    transpose(words);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) rows[i] = {as<int16_t>(words[i])};
#endif
}

}  // namespace korvo::simd
