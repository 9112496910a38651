// Operations whose result has wider or narrower lanes than their operands.
#pragma once

#include "simd/shuffle.h"
#include "simd/vector.h"

namespace korvo::simd {

// The lanes of one vector at twice the width. Of a 256-bit vector, `low` holds the low half of each half.
template <class T, size_t Bytes = kVectorBytes>
struct Wide {
    // With bytes 0 to 31 in a 256-bit vector, `low` gets lanes 0..7 and 16..23, and `high` gets
    // 8..15 and 24..31. The narrowing functions below undo exactly this order, so a widen, compute
    // and narrow sequence needs no permutation.
    Vec<T, Bytes> low, high;
};

template <class T, size_t Bytes>
KORVO_INLINE Wide<T, Bytes> operator+(Wide<T, Bytes> a, Wide<T, Bytes> b) {
    return {a.low + b.low, a.high + b.high};
}

template <class T, size_t Bytes>
KORVO_INLINE Wide<T, Bytes> operator-(Wide<T, Bytes> a, Wide<T, Bytes> b) {
    return {a.low - b.low, a.high - b.high};
}

// As many bytes as the result has lanes, each widened to a word.
template <size_t Bytes = kVectorBytes>
KORVO_INLINE Vec<uint16_t, Bytes> loadWidened(const uint8_t* source) {
#if KORVO_NEON
    return {vmovl_u8(vld1_u8(source))};
#elif KORVO_AVX2
    // The one wide operation here that crosses the halves: it reads 16 bytes and leaves them in
    // plain order, lanes 0..15, where the low part of `widen` would hold 0..7 and 16..23.
    if constexpr (Bytes == kWideVectorBytes) {
        return {_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)))};
    } else {
        return {_mm_cvtepu8_epi16(_mm_loadu_si64(source))};
    }
#else
    // Reads eight bytes and no more, so a source that ends right after them is enough.
    return {_mm_cvtepu8_epi16(_mm_loadu_si64(source))};
#endif
}

KORVO_INLINE Wide<uint16_t> widen(U8x16 v) {
#if KORVO_NEON
    return {{vmovl_u8(vget_low_u8(v.native))}, {vmovl_u8(vget_high_u8(v.native))}};
#else
    // The conversion takes just the low eight bytes, so the high eight are interleaved with zeros
    // instead. The zero becomes the upper byte of each word: 200 gives 0x00C8.
    return {{_mm_cvtepu8_epi16(v.native)}, {_mm_unpackhi_epi8(v.native, _mm_setzero_si128())}};
#endif
}

KORVO_INLINE Wide<uint32_t> widen(U16x8 v) {
#if KORVO_NEON
    return {{vmovl_u16(vget_low_u16(v.native))}, {vmovl_u16(vget_high_u16(v.native))}};
#else
    return {{_mm_cvtepu16_epi32(v.native)}, {_mm_unpackhi_epi16(v.native, _mm_setzero_si128())}};
#endif
}

KORVO_INLINE Wide<int32_t> widen(I16x8 v) {
#if KORVO_NEON
    return {{vmovl_s16(vget_low_s16(v.native))}, {vmovl_s16(vget_high_s16(v.native))}};
#else
    // Pairing each lane with itself and shifting right arithmetically extends the sign: -2 is
    // 0xFFFE, becomes 0xFFFEFFFE, then 0xFFFFFFFE. Interleaving with zeros, as for unsigned lanes,
    // would give 65534.
    return {{_mm_cvtepi16_epi32(v.native)}, {_mm_srai_epi32(_mm_unpackhi_epi16(v.native, v.native), 16)}};
#endif
}

#if KORVO_AVX2
KORVO_INLINE Wide<uint16_t, kWideVectorBytes> widen(Vec<uint8_t, kWideVectorBytes> v) {
    const __m256i zero = _mm256_setzero_si256();
    // The unpack instructions stay within each half, which gives the lane order that `Wide`
    // describes.
    return {{_mm256_unpacklo_epi8(v.native, zero)}, {_mm256_unpackhi_epi8(v.native, zero)}};
}
#endif

// Lane i is v[2i] + v[2i + 1].
KORVO_INLINE U16x8 addPairs(U8x16 v) {
#if KORVO_NEON
    return {vpaddlq_u8(v.native)};
#else
    // The operand order matters: the first is read as unsigned bytes and the second as signed
    // ones. A sum is at most 255 + 255 = 510, so the instruction's saturation never takes effect.
    return {_mm_maddubs_epi16(v.native, _mm_set1_epi8(1))};
#endif
}

// a * weightA + b * weightB, in 32 bits.
KORVO_INLINE Wide<int32_t> weightedSum(I16x8 a, int16_t weightA, I16x8 b, int16_t weightB) {
#if KORVO_NEON
    // The products are formed in 32 bits before they are added. Only when both lanes and both
    // weights are -32768 does the sum, 2^31, wrap to -2^31, and the SSE instruction does the same.
    return {{vmlal_n_s16(vmull_n_s16(vget_low_s16(a.native), weightA), vget_low_s16(b.native), weightB)},
            {vmlal_n_s16(vmull_n_s16(vget_high_s16(a.native), weightA), vget_high_s16(b.native), weightB)}};
#else
    const I16x8 weights =
        make<int16_t>(weightA, weightB, weightA, weightB, weightA, weightB, weightA, weightB);
    // Zipping puts a[i] beside b[i], and the multiply-add then sums each neighbouring pair of
    // products. With a = 3, b = 5 and weights 2 and -1, the lane is 6 - 5 = 1.
    return {{_mm_madd_epi16(zipLow(a, b).native, weights.native)},
            {_mm_madd_epi16(zipHigh(a, b).native, weights.native)}};
#endif
}

#if KORVO_AVX2
KORVO_INLINE Wide<int32_t, kWideVectorBytes> weightedSum(Vec<int16_t, kWideVectorBytes> a, int16_t weightA,
                                                         Vec<int16_t, kWideVectorBytes> b, int16_t weightB) {
    // Each 32-bit lane carries weightA in its lower half and weightB in its upper one, matching
    // the zipped pairs. The cast to uint16_t keeps a negative weightA from filling the upper half
    // with its sign: -1 and 2 give 0x0002FFFF.
    const __m256i weights =
        _mm256_set1_epi32(int32_t(uint16_t(weightA)) | int32_t(uint32_t(uint16_t(weightB)) << 16));
    return {{_mm256_madd_epi16(zipLow(a, b).native, weights)},
            {_mm256_madd_epi16(zipHigh(a, b).native, weights)}};
}
#endif

// The lanes of low and then of high, clamped to 0..255.
KORVO_INLINE U8x16 narrowToU8(I16x8 low, I16x8 high) {
#if KORVO_NEON
    // The lanes are read as signed, so -5 becomes 0 and 300 becomes 255.
    return {vcombine_u8(vqmovun_s16(low.native), vqmovun_s16(high.native))};
#else
    return {_mm_packus_epi16(low.native, high.native)};
#endif
}

// Likewise to -32768..32767.
KORVO_INLINE I16x8 narrowToI16(I32x4 low, I32x4 high) {
#if KORVO_NEON
    return {vcombine_s16(vqmovn_s32(low.native), vqmovn_s32(high.native))};
#else
    return {_mm_packs_epi32(low.native, high.native)};
#endif
}

// Likewise to 0..65535.
KORVO_INLINE U16x8 narrowToU16(I32x4 low, I32x4 high) {
#if KORVO_NEON
    return {vcombine_u16(vqmovun_s32(low.native), vqmovun_s32(high.native))};
#else
    return {_mm_packus_epi32(low.native, high.native)};
#endif
}

#if KORVO_AVX2
KORVO_INLINE Vec<uint8_t, kWideVectorBytes> narrowToU8(Vec<int16_t, kWideVectorBytes> low,
                                                       Vec<int16_t, kWideVectorBytes> high) {
    // Packs within each half, so it takes low and high in the order `widen` leaves them and
    // returns the bytes to their first places.
    return {_mm256_packus_epi16(low.native, high.native)};
}

KORVO_INLINE Vec<int16_t, kWideVectorBytes> narrowToI16(Vec<int32_t, kWideVectorBytes> low,
                                                        Vec<int32_t, kWideVectorBytes> high) {
    return {_mm256_packs_epi32(low.native, high.native)};
}

KORVO_INLINE Vec<uint16_t, kWideVectorBytes> narrowToU16(Vec<int32_t, kWideVectorBytes> low,
                                                         Vec<int32_t, kWideVectorBytes> high) {
    return {_mm256_packus_epi32(low.native, high.native)};
}
#endif

// (v + 2^(Bits - 1)) >> Bits, the sum wrapping, clamped to -32768..32767.
template <int Bits>
KORVO_INLINE I16x8 descale(Wide<int32_t> v) {
    // Bits must lie in 1..31. Ties round up, because the shift is arithmetic: with Bits = 3, half
    // is 4, so 12 gives 16 >> 3 = 2 and -12 gives -8 >> 3 = -1.
    const I32x4 half = splat<int32_t>(1 << (Bits - 1));
    return narrowToI16((v.low + half) >> Bits, (v.high + half) >> Bits);
}

KORVO_INLINE F32x4 toFloat(I32x4 v) {
#if KORVO_NEON
    return {vcvtq_f32_s32(v.native)};
#else
    // Exact up to 2^24 in magnitude; beyond that a float has too few bits and the value is
    // rounded.
    return {_mm_cvtepi32_ps(v.native)};
#endif
}

// Toward zero. The targets differ on lanes that do not fit.
KORVO_INLINE I32x4 truncate(F32x4 v) {
#if KORVO_NEON
    // Saturates, and turns NaN into 0: 3e9 gives 2147483647.
    return {vcvtq_s32_f32(v.native)};
#else
    // Gives -2147483648 for NaN and for every value out of range, so 3e9 comes out negative here.
    return {_mm_cvttps_epi32(v.native)};
#endif
}

}  // namespace korvo::simd
