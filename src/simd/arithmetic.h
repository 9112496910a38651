// Lane-by-lane arithmetic beyond the plain operators.
#pragma once

#include "simd/vector.h"

// Defines a binary operation that is one instruction on either target.
#if KORVO_NEON
#define KORVO_BINARY(Type, name, neon, sse) \
    KORVO_INLINE Type name(Type a, Type b) { return Type::fromBits(neon(a.native, b.native)); }
#else
#define KORVO_BINARY(Type, name, neon, sse) \
    KORVO_INLINE Type name(Type a, Type b) { return Type::fromBits(sse(a.native, b.native)); }
#endif

namespace korvo::simd {

KORVO_BINARY(U8x16, min, vminq_u8, _mm_min_epu8)
KORVO_BINARY(U8x16, max, vmaxq_u8, _mm_max_epu8)
KORVO_BINARY(U16x8, min, vminq_u16, _mm_min_epu16)
KORVO_BINARY(U16x8, max, vmaxq_u16, _mm_max_epu16)
KORVO_BINARY(I16x8, min, vminq_s16, _mm_min_epi16)
KORVO_BINARY(I16x8, max, vmaxq_s16, _mm_max_epi16)
KORVO_BINARY(I32x4, min, vminq_s32, _mm_min_epi32)
KORVO_BINARY(I32x4, max, vmaxq_s32, _mm_max_epi32)

KORVO_BINARY(U8x16, addSaturate, vqaddq_u8, _mm_adds_epu8)
KORVO_BINARY(U16x8, addSaturate, vqaddq_u16, _mm_adds_epu16)
KORVO_BINARY(I16x8, addSaturate, vqaddq_s16, _mm_adds_epi16)
KORVO_BINARY(U8x16, subtractSaturate, vqsubq_u8, _mm_subs_epu8)
KORVO_BINARY(U16x8, subtractSaturate, vqsubq_u16, _mm_subs_epu16)
KORVO_BINARY(I16x8, subtractSaturate, vqsubq_s16, _mm_subs_epi16)

// (a + b + 1) >> 1, without overflow.
KORVO_BINARY(U8x16, averageRound, vrhaddq_u8, _mm_avg_epu8)
KORVO_BINARY(U16x8, averageRound, vrhaddq_u16, _mm_avg_epu16)

// (a * b + 2^14) >> 15. The targets differ when both are -32768.
KORVO_BINARY(I16x8, multiplyQ15, vqrdmulhq_s16, _mm_mulhrs_epi16)

#if KORVO_AVX2
KORVO_INLINE Vec<int16_t, kWideVectorBytes> multiplyQ15(Vec<int16_t, kWideVectorBytes> a,
                                                        Vec<int16_t, kWideVectorBytes> b) {
    return {_mm256_mulhrs_epi16(a.native, b.native)};
}
#endif

// Floats agree on both targets, except that ARMv7 flushes subnormal numbers to zero, and that min and max
// treat NaN and the sign of zero differently; select on greater() where that matters.
KORVO_BINARY(F32x4, operator+, vaddq_f32, _mm_add_ps)
KORVO_BINARY(F32x4, operator-, vsubq_f32, _mm_sub_ps)
KORVO_BINARY(F32x4, operator*, vmulq_f32, _mm_mul_ps)
KORVO_BINARY(F32x4, min, vminq_f32, _mm_min_ps)
KORVO_BINARY(F32x4, max, vmaxq_f32, _mm_max_ps)
KORVO_BINARY(F32x4, greater, vcgtq_f32, _mm_cmpgt_ps)

#undef KORVO_BINARY

// Exact on both targets: NEON only estimates quotients, so there each lane is divided by itself.
KORVO_INLINE F32x4 operator/(F32x4 a, F32x4 b) { return F32x4::fromBits(a.lanes() / b.lanes()); }

template <class T>
KORVO_INLINE Vec<T> clamp(Vec<T> v, std::type_identity_t<T> low, std::type_identity_t<T> high) {
    return min(max(v, splat<T>(low)), splat<T>(high));
}

// -32768 stays itself.
KORVO_INLINE I16x8 abs(I16x8 v) {
#if KORVO_NEON
    return {vabsq_s16(v.native)};
#else
    return {_mm_abs_epi16(v.native)};
#endif
}

// v where `sign` is positive, -v where it is negative, and 0 where it is 0.
KORVO_INLINE I16x8 multiplyBySign(I16x8 v, I16x8 sign) {
#if KORVO_NEON
    return v * clamp(sign, -1, 1);
#else
    return {_mm_sign_epi16(v.native, sign.native)};
#endif
}

// (a * b) >> 16.
KORVO_INLINE U16x8 multiplyHigh(U16x8 a, U16x8 b) {
#if KORVO_NEON
    return {vcombine_u16(vshrn_n_u32(vmull_u16(vget_low_u16(a.native), vget_low_u16(b.native)), 16),
                         vshrn_n_u32(vmull_u16(vget_high_u16(a.native), vget_high_u16(b.native)), 16))};
#else
    return {_mm_mulhi_epu16(a.native, b.native)};
#endif
}

#if KORVO_AVX2
KORVO_INLINE Vec<uint16_t, kWideVectorBytes> multiplyHigh(Vec<uint16_t, kWideVectorBytes> a,
                                                          Vec<uint16_t, kWideVectorBytes> b) {
    return {_mm256_mulhi_epu16(a.native, b.native)};
}
#endif

}  // namespace korvo::simd
