// Rows of planar samples to packed pixels, sixteen at a time. Nothing need be aligned, and no byte is touched
// beyond those of the `width` pixels.
#pragma once

#include <algorithm>
#include <array>

#include "foundation/pixel_format.h"
#include "jpeg/decoder/neon/ycc_equations.h"

namespace korvo::packing {

inline constexpr size_t kPixelsPerStep = simd::kVectorBytes;

// Packings: how one pixel and how sixteen lie in memory.

// One byte for each channel, in the order given.
enum Channel { kR, kG, kB, kA };
template <Channel... Order>
struct ByteOrder {
    static constexpr size_t kBytes = sizeof...(Order);

    KORVO_INLINE static void store(uint8_t* out, uint8_t red, uint8_t green, uint8_t blue) {
        // Indexed by Channel, so this order must match the enumerators, here and in the vector
        // form below. A packing without kA never picks the 0xFF.
        const uint8_t channels[] = {red, green, blue, 0xFF};
        ((*out++ = channels[Order]), ...);
    }

    KORVO_INLINE static void store(uint8_t* out, simd::U8x16 red, simd::U8x16 green, simd::U8x16 blue) {
        const simd::U8x16 channels[] = {red, green, blue, simd::splat<uint8_t>(0xFF)};
        simd::storeInterleaved(out, channels[Order]...);
    }
};

using Rgb888 = ByteOrder<kR, kG, kB>;
using Bgr888 = ByteOrder<kB, kG, kR>;
using Rgba8888 = ByteOrder<kR, kG, kB, kA>;
using Bgra8888 = ByteOrder<kB, kG, kR, kA>;
using Argb8888 = ByteOrder<kA, kR, kG, kB>;
using Abgr8888 = ByteOrder<kA, kB, kG, kR>;

struct Rgb565 {
    static constexpr size_t kBytes = 2;

    KORVO_INLINE static void store(uint8_t* out, uint8_t red, uint8_t green, uint8_t blue) {
        const uint16_t pixel = packRgb565(red, green, blue);
        // Copied bytewise because `out` may be odd. The pixel keeps the machine's byte order, and
        // agrees with the vector form where the low byte comes first.
        std::memcpy(out, &pixel, kBytes);
    }

    KORVO_INLINE static void store(uint8_t* out, simd::U8x16 red, simd::U8x16 green, simd::U8x16 blue) {
        // Green is split across the bytes: the shift left drops its upper three bits from the
        // 8-bit lane, and `high` takes them instead. Red 255, green 128, blue 0 gives low 0x00 and
        // high 0xF8 | 4 = 0xFC, the pixel 0xFC00.
        const simd::U8x16 low = ((green >> 2) << 5) | (blue >> 3);
        const simd::U8x16 high = (red & simd::splat<uint8_t>(0xF8)) | (green >> 5);
        simd::storeInterleaved(out, low, high);
    }
};

// For planes that already hold red, green and blue. A width of 35 takes two vector steps and then
// three single pixels; a width below sixteen takes single pixels only.
template <class Packing>
void packRgbRow(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* out, size_t width) {
    size_t x = 0;
    for (; x + kPixelsPerStep <= width; x += kPixelsPerStep)
        Packing::store(out + Packing::kBytes * x, simd::load(red + x), simd::load(green + x),
                       simd::load(blue + x));
    for (; x < width; ++x) Packing::store(out + Packing::kBytes * x, red[x], green[x], blue[x]);
}

namespace detail {

using StepOffsets = ChromaOffsets<simd::Wide<int16_t>>;

// The offsets of the next sixteen pixels, `Span` of which share each chroma sample.
template <size_t Span>
KORVO_INLINE StepOffsets stepOffsets(const uint8_t* cb, const uint8_t* cr) {
    using namespace simd;
    // Samples are widened before the neutral value is taken off, as the difference can be negative
    // and would not fit an unsigned byte.
    const auto centred = [](U16x8 samples) { return as<int16_t>(samples) - splat<int16_t>(kNeutralSample); };
    if constexpr (Span == 1) {
        const Wide<uint16_t> blue = widen(load(cb)), red = widen(load(cr));
        const auto low = chromaOffsets(centred(blue.low), centred(red.low));
        const auto high = chromaOffsets(centred(blue.high), centred(red.high));
        return {{low.red, high.red}, {low.green, high.green}, {low.blue, high.blue}};
    } else {
        // Reads only eight samples from each chroma row, since sixteen pixels share them. Zipping
        // a vector with itself turns v0, v1 into v0, v0, v1, v1, so this branch suits a span of
        // two and no other.
        const auto shared = chromaOffsets(centred(widen(loadLow(cb)).low), centred(widen(loadLow(cr)).low));
        const auto doubled = [](I16x8 v) { return Wide<int16_t>{zipLow(v, v), zipHigh(v, v)}; };
        return {doubled(shared.red), doubled(shared.green), doubled(shared.blue)};
    }
}

// Luma plus offset can fall below 0 or pass 255, so the sum is made in signed 16-bit lanes and
// saturates on the way back to bytes.
KORVO_INLINE simd::U8x16 addToLuma(simd::U8x16 luma, simd::Wide<int16_t> offset) {
    using namespace simd;
    const Wide<uint16_t> wide = widen(luma);
    return narrowToU8(as<int16_t>(wide.low) + offset.low, as<int16_t>(wide.high) + offset.high);
}

}  // namespace detail

// Converts `Rows` luma rows over one row of chroma, each sample of which spans `Span` pixels.
template <class Packing, size_t Span, size_t Rows>
void packYccRows(std::array<const uint8_t*, Rows> luma, const uint8_t* cb, const uint8_t* cr,
                 std::array<uint8_t*, Rows> out, size_t width) {
    size_t x = 0;
    for (; x + kPixelsPerStep <= width; x += kPixelsPerStep) {
        // `x` is a multiple of sixteen here, so the division is exact. The offsets are worked out
        // once and serve every luma row, which is what the row-pair kernels gain by converting two
        // rows together.
        const auto [red, green, blue] = detail::stepOffsets<Span>(cb + x / Span, cr + x / Span);
#pragma GCC unroll 2
        for (size_t row = 0; row < Rows; ++row) {
            const simd::U8x16 y = simd::load(luma[row] + x);
            Packing::store(out[row] + Packing::kBytes * x, detail::addToLuma(y, red),
                           detail::addToLuma(y, green), detail::addToLuma(y, blue));
        }
    }
    // Finishes the last pixels one by one, so no load or store runs past the row. The division
    // rounds down: with a span of two and a width of 17, pixel 16 uses chroma sample 8, so an odd
    // width needs (width + 1) / 2 chroma samples.
    for (; x < width; ++x) {
        const auto [red, green, blue] =
            chromaOffsets(cb[x / Span] - kNeutralSample, cr[x / Span] - kNeutralSample);
        for (size_t row = 0; row < Rows; ++row) {
            const int y = luma[row][x];
            // clampToByte does for one pixel what the saturating narrowing in addToLuma does for
            // sixteen.
            Packing::store(out[row] + Packing::kBytes * x, clampToByte(y + red), clampToByte(y + green),
                           clampToByte(y + blue));
        }
    }
}

// The form for a single luma row, with its own chroma row.
template <class Packing, size_t Span>
void packYccRow(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint8_t* out, size_t width) {
    packYccRows<Packing, Span, 1>({luma}, cb, cr, {out}, width);
}

}  // namespace korvo::packing
