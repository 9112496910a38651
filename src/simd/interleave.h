// Sixteen pixels of two, three or four interleaved bytes, as one vector for each channel.
#pragma once

#include <array>

#include "simd/shuffle.h"
#include "simd/vector.h"

namespace korvo::simd {

// Element i holds byte i of each pixel, and lane j belongs to pixel j.
template <size_t Count>
using Channels = std::array<U8x16, Count>;

#if KORVO_NEON

KORVO_INLINE Channels<2> loadInterleaved2(const uint8_t* pixels) {
    const uint8x16x2_t v = vld2q_u8(pixels);
    return {{{v.val[0]}, {v.val[1]}}};
}

// Reads 48 bytes in any case, so the caller must have sixteen whole pixels left. The two- and
// four-channel loads likewise take 32 and 64 bytes.
KORVO_INLINE Channels<3> loadInterleaved3(const uint8_t* pixels) {
    const uint8x16x3_t v = vld3q_u8(pixels);
    return {{{v.val[0]}, {v.val[1]}, {v.val[2]}}};
}

KORVO_INLINE Channels<4> loadInterleaved4(const uint8_t* pixels) {
    const uint8x16x4_t v = vld4q_u8(pixels);
    return {{{v.val[0]}, {v.val[1]}, {v.val[2]}, {v.val[3]}}};
}

KORVO_INLINE void storeInterleaved(uint8_t* pixels, U8x16 a, U8x16 b) {
    vst2q_u8(pixels, (uint8x16x2_t{{a.native, b.native}}));
}

KORVO_INLINE void storeInterleaved(uint8_t* pixels, U8x16 a, U8x16 b, U8x16 c) {
    vst3q_u8(pixels, (uint8x16x3_t{{a.native, b.native, c.native}}));
}

KORVO_INLINE void storeInterleaved(uint8_t* pixels, U8x16 a, U8x16 b, U8x16 c, U8x16 d) {
    vst4q_u8(pixels, (uint8x16x4_t{{a.native, b.native, c.native, d.native}}));
}

#else

namespace detail {

// Takes 48 bytes apart or puts them together: byte i of the result is byte Source(i) of the three vectors.
template <int (*Source)(int)>
KORVO_INLINE Channels<3> permute48(U8x16 a, U8x16 b, U8x16 c) {
    // One row of shuffle indices for each source vector, worked out at compile time. A result byte
    // has a real index in the row of the vector it comes from and kZeroByte in the other two. With
    // fromPixels, byte 6 comes from byte 18, so row 1 holds 2 there and rows 0 and 2 hold
    // kZeroByte.
    static constexpr auto kIndices = [] {
        std::array<std::array<uint8_t, 48>, 3> indices{};
        for (int from = 0; from < 3; ++from) {
            for (int i = 0; i < 48; ++i)
                indices[from][i] = Source(i) / 16 == from ? Source(i) % 16 : kZeroByte;
        }
        return indices;
    }();
    // Builds the sixteen result bytes that start at `first`. Only one of the three lookups can be
    // nonzero in a lane, so OR merges them.
    const auto gather = [&](int first) {
        return lookUpBytes(a, load(&kIndices[0][first])) | lookUpBytes(b, load(&kIndices[1][first])) |
               lookUpBytes(c, load(&kIndices[2][first]));
    };
    return {gather(0), gather(16), gather(32)};
}

// These two undo each other. fromPixels(17) is 1 * 3 + 1 = 4, the second channel of pixel 1, and
// fromChannels(4) is 1 * 16 + 1 = 17, lane 1 of the second channel.
constexpr int fromPixels(int i) { return i % 16 * 3 + i / 16; }
constexpr int fromChannels(int i) { return i % 3 * 16 + i / 3; }

}  // namespace detail

KORVO_INLINE Channels<2> loadInterleaved2(const uint8_t* pixels) {
    const U8x16 a = load(pixels), b = load(pixels + 16);
    return {evenLanes(a, b), oddLanes(a, b)};
}

KORVO_INLINE Channels<3> loadInterleaved3(const uint8_t* pixels) {
    return detail::permute48<detail::fromPixels>(load(pixels), load(pixels + 16), load(pixels + 32));
}

KORVO_INLINE Channels<4> loadInterleaved4(const uint8_t* pixels) {
    // Gathers the bytes of four pixels by channel, so each 32-bit lane holds one channel of those
    // pixels. The transpose then lines up the lanes of the four quads: rows[1] gets byte 1 of
    // pixels 0 to 3, then of 4 to 7, and so on.
    const U8x16 byChannel = make<uint8_t>(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const auto quad = [&](int i) { return as<uint32_t>(lookUpBytes(load(pixels + 16 * i), byChannel)); };
    U32x4 rows[] = {quad(0), quad(1), quad(2), quad(3)};
    transpose(rows);
    return {as<uint8_t>(rows[0]), as<uint8_t>(rows[1]), as<uint8_t>(rows[2]), as<uint8_t>(rows[3])};
}

KORVO_INLINE void storeInterleaved(uint8_t* pixels, U8x16 a, U8x16 b) {
    store(pixels, zipLow(a, b));
    store(pixels + 16, zipHigh(a, b));
}

KORVO_INLINE void storeInterleaved(uint8_t* pixels, U8x16 a, U8x16 b, U8x16 c) {
    const auto [first, second, third] = detail::permute48<detail::fromChannels>(a, b, c);
    store(pixels, first);
    store(pixels + 16, second);
    store(pixels + 32, third);
}

KORVO_INLINE void storeInterleaved(uint8_t* pixels, U8x16 a, U8x16 b, U8x16 c, U8x16 d) {
    // Pairing a with c and b with d first makes the second zip come out in pixel order: a0 c0 a1
    // c1 and b0 d0 b1 d1 merge to a0 b0 c0 d0 a1 b1 c1 d1. The low halves give pixels 0 to 7, the
    // high halves the rest.
    storeInterleaved(pixels, zipLow(a, c), zipLow(b, d));
    storeInterleaved(pixels + 32, zipHigh(a, c), zipHigh(b, d));
}

#endif

#if KORVO_AVX2
// The pixels of each half go one after the other: those of the low half first.
KORVO_INLINE void storeInterleaved(uint8_t* pixels, Vec<uint8_t, kWideVectorBytes> a,
                                   Vec<uint8_t, kWideVectorBytes> b, Vec<uint8_t, kWideVectorBytes> c) {
    const auto half = [](Vec<uint8_t, kWideVectorBytes> v, int which) {
        return U8x16{which == 0 ? _mm256_castsi256_si128(v.native) : _mm256_extracti128_si256(v.native, 1)};
    };
    storeInterleaved(pixels, half(a, 0), half(b, 0), half(c, 0));
    storeInterleaved(pixels + 3 * kVectorBytes, half(a, 1), half(b, 1), half(c, 1));
}
#endif

// Like storeInterleaved, of channels whose lanes are in the order that inStoreOrder gives.
template <size_t Bytes>
KORVO_INLINE void storeInterleavedInOrder(uint8_t* pixels, Vec<uint8_t, Bytes> a, Vec<uint8_t, Bytes> b,
                                          Vec<uint8_t, Bytes> c, Vec<uint8_t, Bytes> d) {
#if KORVO_AVX2
    if constexpr (Bytes == kWideVectorBytes) {
        using Words = Vec<uint16_t, Bytes>;
        // Zips stay within each 128-bit half, which is why the lanes must come in store order. The
        // low half starts with pixels 0 to 3 and the high half with 4 to 7, so the first store
        // writes pixels 0 to 7 in sequence, and the next three go on from 8, 16 and 24. Plain lane
        // order would scatter them.
        const Words ab[] = {as<uint16_t>(zipLow(a, b)), as<uint16_t>(zipHigh(a, b))};
        const Words cd[] = {as<uint16_t>(zipLow(c, d)), as<uint16_t>(zipHigh(c, d))};
        store(pixels, as<uint8_t>(zipLow(ab[0], cd[0])));
        store(pixels + Bytes, as<uint8_t>(zipHigh(ab[0], cd[0])));
        store(pixels + 2 * Bytes, as<uint8_t>(zipLow(ab[1], cd[1])));
        store(pixels + 3 * Bytes, as<uint8_t>(zipHigh(ab[1], cd[1])));
    } else
#endif
    {
        // inStoreOrder leaves 128-bit vectors unchanged, so the plain store already gives the
        // right order.
        storeInterleaved(pixels, a, b, c, d);
    }
}

}  // namespace korvo::simd
