// Moving lanes about.
#pragma once

#include <utility>

#include "simd/vector.h"

namespace korvo::simd {

namespace detail {

// Where lane `lane` of a wide vector comes from when each of its halves takes lane Source(i, half) of the
// same half of a followed by b.
template <int (*Source)(int lane, int lanes)>
constexpr int inEachHalf(int lane, int half, int lanes) {
    const int first = lane / half * half, from = Source(lane % half, half);
    return from < half ? first + from : lanes + first + from - half;
}

// Lane i of the result is lane Source(i, kLanes) of a followed by b. The compiler picks the instructions.
template <int (*Source)(int lane, int lanes), class T, size_t Bytes, int... Lane>
KORVO_INLINE Vec<T, Bytes> permute(Vec<T, Bytes> a, Vec<T, Bytes> b, std::integer_sequence<int, Lane...>) {
    constexpr int kHalf = Vec<T>::kLanes, kLanes = Vec<T, Bytes>::kLanes;
    return Vec<T, Bytes>::fromBits(
        __builtin_shufflevector(a.lanes(), b.lanes(), inEachHalf<Source>(Lane, kHalf, kLanes)...));
}

template <int (*Source)(int lane, int lanes), class T, size_t Bytes>
KORVO_INLINE Vec<T, Bytes> permute(Vec<T, Bytes> a, Vec<T, Bytes> b) {
    return permute<Source>(a, b, std::make_integer_sequence<int, Vec<T, Bytes>::kLanes>());
}

template <int Half>
constexpr int zipped(int lane, int lanes) {
    return Half * lanes / 2 + lane / 2 + lane % 2 * lanes;
}

template <int Parity>
constexpr int unzipped(int lane, int) {
    return 2 * lane + Parity;
}

constexpr int reversed(int lane, int lanes) { return lanes - 1 - lane; }

}  // namespace detail

// a0 b0 a1 b1 ..., from the low or the high halves.
template <class T, size_t Bytes>
KORVO_INLINE Vec<T, Bytes> zipLow(Vec<T, Bytes> a, Vec<T, Bytes> b) {
    return detail::permute<detail::zipped<0>>(a, b);
}

template <class T, size_t Bytes>
KORVO_INLINE Vec<T, Bytes> zipHigh(Vec<T, Bytes> a, Vec<T, Bytes> b) {
    return detail::permute<detail::zipped<1>>(a, b);
}

// a0 a2 ... b0 b2 ..., and a1 a3 ... b1 b3 ...
template <class T>
KORVO_INLINE Vec<T> evenLanes(Vec<T> a, Vec<T> b) {
    return detail::permute<detail::unzipped<0>>(a, b);
}

template <class T>
KORVO_INLINE Vec<T> oddLanes(Vec<T> a, Vec<T> b) {
    return detail::permute<detail::unzipped<1>>(a, b);
}

// The low half of a, then that of b; and likewise the high halves.
template <class T>
KORVO_INLINE Vec<T> lowHalves(Vec<T> a, Vec<T> b) {
#if KORVO_NEON
    return Vec<T>::fromBits(
        vcombine_u8(vget_low_u8(as<uint8_t>(a).native), vget_low_u8(as<uint8_t>(b).native)));
#else
    return as<T>(zipLow(as<uint64_t>(a), as<uint64_t>(b)));
#endif
}

template <class T>
KORVO_INLINE Vec<T> highHalves(Vec<T> a, Vec<T> b) {
#if KORVO_NEON
    return Vec<T>::fromBits(
        vcombine_u8(vget_high_u8(as<uint8_t>(a).native), vget_high_u8(as<uint8_t>(b).native)));
#else
    return as<T>(zipHigh(as<uint64_t>(a), as<uint64_t>(b)));
#endif
}

template <class T>
KORVO_INLINE Vec<T> reverse(Vec<T> v) {
    return detail::permute<detail::reversed>(v, v);
}

// The lanes in the order in which storeInterleavedInOrder takes a block of pixels: a 256-bit vector holds
// groups 0, 2, 4 and 6 of its four-byte groups in its low half and 1, 3, 5 and 7 in its high half. Halves
// then meet in memory as whole vectors. 128-bit vectors stay as they are.
template <class T, size_t Bytes>
KORVO_INLINE Vec<T, Bytes> inStoreOrder(Vec<T, Bytes> v) {
#if KORVO_AVX2
    if constexpr (Bytes == kWideVectorBytes) {
        const __m256i groups = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        return Vec<T, Bytes>::fromBits(_mm256_permutevar8x32_epi32(as<uint32_t>(v).native, groups));
    } else
#endif
    {
        return v;
    }
}

// The index for which lookUpBytes gives zero.
inline constexpr uint8_t kZeroByte = 0x80;

// Lane i is table[indices[i]], for indices 0..15 and kZeroByte.
KORVO_INLINE U8x16 lookUpBytes(U8x16 table, U8x16 indices) {
#if KORVO_NEON
    const uint8x8x2_t halves = {{vget_low_u8(table.native), vget_high_u8(table.native)}};
    return {vcombine_u8(vtbl2_u8(halves, vget_low_u8(indices.native)),
                        vtbl2_u8(halves, vget_high_u8(indices.native)))};
#else
    return {_mm_shuffle_epi8(table.native, indices.native)};
#endif
}

// Transposes a square block held one row to a vector: 4 x 4, 8 x 8 or 16 x 16.
template <class T>
KORVO_INLINE void transpose(Vec<T> (&rows)[Vec<T>::kLanes]) {
    constexpr int kSize = Vec<T>::kLanes;
    // Each round of zips moves one bit of the row number into the lane number.
#pragma GCC unroll 4
    for (int round = 1; round < kSize; round *= 2) {
        Vec<T> zipped[kSize];
#pragma GCC unroll 8
        for (int i = 0; i < kSize / 2; ++i) {
            zipped[2 * i] = zipLow(rows[i], rows[i + kSize / 2]);
            zipped[2 * i + 1] = zipHigh(rows[i], rows[i + kSize / 2]);
        }
#pragma GCC unroll 16
        for (int i = 0; i < kSize; ++i) rows[i] = zipped[i];
    }
}

}  // namespace korvo::simd
