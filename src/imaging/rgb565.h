// Sixteen RGB565 pixels, held as their low and their high bytes, to and from 8-bit channels.
#pragma once

#include "simd/simd.h"

namespace korvo::imaging {

namespace detail {

// Shifts by `Bits` to the left, or if negative to the right, and keeps the bits of `mask` in each byte.
// The mask must drop what spills over from the neighbouring byte.
template <int Bits>
KORVO_INLINE simd::U8x16 field(simd::U8x16 bytes, uint8_t mask) {
    const simd::U16x8 words = simd::as<uint16_t>(bytes);
    return simd::as<uint8_t>(Bits >= 0 ? words << Bits : words >> -Bits) & simd::splat<uint8_t>(mask);
}

}  // namespace detail

// The bits that RGB565 lacks come out as zeros.
KORVO_INLINE simd::Channels<3> unpackRgb565(simd::U8x16 low, simd::U8x16 high) {
    using detail::field;
    return {field<0>(high, 0xF8), field<5>(high, 0xE0) | field<-3>(low, 0x1C), field<3>(low, 0xF8)};
}

KORVO_INLINE void storeRgb565(uint8_t* pixels, simd::U8x16 red, simd::U8x16 green, simd::U8x16 blue) {
    using detail::field;
    simd::storeInterleaved(pixels, field<3>(green, 0xE0) | field<-3>(blue, 0x1F),
                           field<0>(red, 0xF8) | field<-5>(green, 0x07));
}

}  // namespace korvo::imaging
