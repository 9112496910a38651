// The vector types, their loads and stores, and the operators that the compiler maps to both targets itself.
//
// A file built for AVX2 also has 256-bit vectors. They act as two 128-bit vectors side by side, the first
// from the lower address: every operation that moves lanes about does to each half what it does to a
// 128-bit vector, which is what AVX2 does fastest. Kernels written for any width thus give the same bytes.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__ARM_NEON)
#define KORVO_NEON 1
#include <arm_neon.h>
#elif defined(__SSE4_1__)
#define KORVO_NEON 0
#include <smmintrin.h>
#else
#error "Korvo needs NEON or SSE4.1"
#endif

#if defined(__AVX2__)
#define KORVO_AVX2 1
#include <immintrin.h>
#else
#define KORVO_AVX2 0
#endif

#define KORVO_INLINE [[gnu::always_inline]] inline

namespace korvo::simd {

inline constexpr size_t kVectorBytes = 16;
inline constexpr size_t kWideVectorBytes = 32;  // with AVX2 only

namespace detail {

// The type that the target's intrinsics take for lanes of T.
template <class T, size_t Bytes>
struct Register;

#if KORVO_NEON
// clang-format off
template <> struct Register<uint8_t, 16> { using Type = uint8x16_t; };
template <> struct Register<int8_t, 16> { using Type = int8x16_t; };
template <> struct Register<uint16_t, 16> { using Type = uint16x8_t; };
template <> struct Register<int16_t, 16> { using Type = int16x8_t; };
template <> struct Register<uint32_t, 16> { using Type = uint32x4_t; };
template <> struct Register<int32_t, 16> { using Type = int32x4_t; };
template <> struct Register<uint64_t, 16> { using Type = uint64x2_t; };
template <> struct Register<float, 16> { using Type = float32x4_t; };
#else
template <std::integral T> struct Register<T, 16> { using Type = __m128i; };
template <> struct Register<float, 16> { using Type = __m128; };
#if KORVO_AVX2
template <std::integral T> struct Register<T, 32> { using Type = __m256i; };
template <> struct Register<float, 32> { using Type = __m256; };
#endif
// clang-format on
#endif

template <class T, size_t Bytes>
struct Generic {
    typedef T Type __attribute__((vector_size(Bytes)));
};

}  // namespace detail

template <class T, size_t Bytes = kVectorBytes>
struct Vec {
    using Lane = T;
    using Native = typename detail::Register<T, Bytes>::Type;
    using Lanes = typename detail::Generic<T, Bytes>::Type;
    static constexpr size_t kBytes = Bytes;
    static constexpr int kLanes = Bytes / sizeof(T);

    Native native;

    // The same bits as the compiler's generic vector, and back from any 128-bit vector.
    KORVO_INLINE Lanes lanes() const { return (Lanes)native; }
    KORVO_INLINE static Vec fromBits(auto bits) { return {(Native)bits}; }

    KORVO_INLINE T operator[](int lane) const { return lanes()[lane]; }
};

using U8x16 = Vec<uint8_t>;
using I8x16 = Vec<int8_t>;
using U16x8 = Vec<uint16_t>;
using I16x8 = Vec<int16_t>;
using U32x4 = Vec<uint32_t>;
using I32x4 = Vec<int32_t>;
using U64x2 = Vec<uint64_t>;
using F32x4 = Vec<float>;

// The same bits as lanes of another type.
template <class To, class From, size_t Bytes>
KORVO_INLINE Vec<To, Bytes> as(Vec<From, Bytes> v) {
    return Vec<To, Bytes>::fromBits(v.native);
}

template <class T, size_t Bytes = kVectorBytes>
KORVO_INLINE Vec<T, Bytes> splat(std::type_identity_t<T> value) {
    return Vec<T, Bytes>::fromBits(value - typename Vec<T, Bytes>::Lanes{});
}

// One value for each lane, the first lane first.
template <class T>
KORVO_INLINE Vec<T> make(auto... values) {
    static_assert(sizeof...(values) == Vec<T>::kLanes);
    return Vec<T>::fromBits(typename Vec<T>::Lanes{static_cast<T>(values)...});
}

// Loads and stores take any alignment. A 256-bit load is `load<kWideVectorBytes>(source)`.
template <size_t Bytes = kVectorBytes, class T>
KORVO_INLINE Vec<T, Bytes> load(const T* source) {
#if KORVO_NEON
    return Vec<T>::fromBits(vld1q_u8(reinterpret_cast<const uint8_t*>(source)));
#else
    Vec<T, Bytes> v;
    std::memcpy(&v.native, static_cast<const void*>(source), Bytes);
    return v;
#endif
}

template <class T, size_t Bytes>
KORVO_INLINE void store(T* destination, Vec<T, Bytes> v) {
#if KORVO_NEON
    vst1q_u8(reinterpret_cast<uint8_t*>(destination), as<uint8_t>(v).native);
#else
    std::memcpy(static_cast<void*>(destination), &v.native, Bytes);
#endif
}

// Asks for the cache line that holds `address` ahead of a store to it. Only a hint: it reads and writes no
// byte and never faults, so the address need not lie in any object.
KORVO_INLINE void prefetchForWrite(uintptr_t address) {
    __builtin_prefetch(reinterpret_cast<const void*>(address), 1, 3);
}

// Eight bytes into the low half; the high half is zero.
template <class T>
KORVO_INLINE Vec<T> loadLow(const T* source) {
#if KORVO_NEON
    return Vec<T>::fromBits(vcombine_u8(vld1_u8(reinterpret_cast<const uint8_t*>(source)), vdup_n_u8(0)));
#else
    return Vec<T>::fromBits(_mm_loadu_si64(source));
#endif
}

template <class T>
KORVO_INLINE void storeLow(T* destination, Vec<T> v) {
#if KORVO_NEON
    vst1_u8(reinterpret_cast<uint8_t*>(destination), vget_low_u8(as<uint8_t>(v).native));
#else
    const uint64_t half = as<uint64_t>(v)[0];
    std::memcpy(static_cast<void*>(destination), &half, sizeof half);
#endif
}

template <class T>
KORVO_INLINE void storeHigh(T* destination, Vec<T> v) {
#if KORVO_NEON
    vst1_u8(reinterpret_cast<uint8_t*>(destination), vget_high_u8(as<uint8_t>(v).native));
#else
    const uint64_t half = as<uint64_t>(v)[1];
    std::memcpy(static_cast<void*>(destination), &half, sizeof half);
#endif
}

namespace detail {

template <std::integral T, size_t Bytes>
KORVO_INLINE auto wrapping(Vec<T, Bytes> v) {
    return as<std::make_unsigned_t<T>>(v).lanes();
}

}  // namespace detail

// Integer arithmetic wraps, in signed lanes too.
#define KORVO_INTEGER_OPERATOR(op)                                                  \
    template <std::integral T, size_t Bytes>                                        \
    KORVO_INLINE Vec<T, Bytes> operator op(Vec<T, Bytes> a, Vec<T, Bytes> b) {      \
        return Vec<T, Bytes>::fromBits(detail::wrapping(a) op detail::wrapping(b)); \
    }
KORVO_INTEGER_OPERATOR(+)
KORVO_INTEGER_OPERATOR(-)
KORVO_INTEGER_OPERATOR(*)
KORVO_INTEGER_OPERATOR(&)
KORVO_INTEGER_OPERATOR(|)
KORVO_INTEGER_OPERATOR(^)
#undef KORVO_INTEGER_OPERATOR

template <std::integral T, size_t Bytes>
KORVO_INLINE Vec<T, Bytes> operator<<(Vec<T, Bytes> v, int bits) {
    return Vec<T, Bytes>::fromBits(detail::wrapping(v) << bits);
}

// Arithmetic in signed lanes, logical in unsigned ones.
template <std::integral T, size_t Bytes>
KORVO_INLINE Vec<T, Bytes> operator>>(Vec<T, Bytes> v, int bits) {
    return Vec<T, Bytes>::fromBits(v.lanes() >> bits);
}

// Comparisons give a mask: all ones in the lanes where they hold.
template <class T>
KORVO_INLINE Vec<T> equal(Vec<T> a, Vec<T> b) {
    return Vec<T>::fromBits(a.lanes() == b.lanes());
}

template <std::integral T>
KORVO_INLINE Vec<T> greater(Vec<T> a, Vec<T> b) {
    return Vec<T>::fromBits(a.lanes() > b.lanes());
}

template <class T>
KORVO_INLINE Vec<T> select(Vec<T> mask, Vec<T> whereSet, Vec<T> whereClear) {
    const auto bytes = [](Vec<T> v) { return as<uint8_t>(v).native; };
#if KORVO_NEON
    return Vec<T>::fromBits(vbslq_u8(bytes(mask), bytes(whereSet), bytes(whereClear)));
#else
    return Vec<T>::fromBits(_mm_blendv_epi8(bytes(whereClear), bytes(whereSet), bytes(mask)));
#endif
}

template <std::integral T>
KORVO_INLINE bool allZero(Vec<T> v) {
#if KORVO_NEON
    const uint32x4_t words = as<uint32_t>(v).native;
    const uint32x2_t folded = vorr_u32(vget_low_u32(words), vget_high_u32(words));
    return vget_lane_u32(vpmax_u32(folded, folded), 0) == 0;
#else
    return _mm_testz_si128(v.native, v.native);
#endif
}

// Bit i is set when lane i is not zero.
KORVO_INLINE uint32_t nonZeroLanes(U8x16 v) {
#if KORVO_NEON
    const U8x16 weights = make<uint8_t>(1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128);
    const uint8x16_t bits = vandq_u8(vtstq_u8(v.native, v.native), weights.native);
    uint8x8_t sums = vpadd_u8(vget_low_u8(bits), vget_high_u8(bits));
    sums = vpadd_u8(sums, sums);
    return vget_lane_u16(vreinterpret_u16_u8(vpadd_u8(sums, sums)), 0);
#else
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v.native, _mm_setzero_si128())) ^ 0xFFFF;
#endif
}

}  // namespace korvo::simd
