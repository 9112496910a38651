// Storing opaque colours in the output formats of the BMP, WBMP and GIF decoders.
#pragma once

#include <korvo/constants.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/pixel_format.h"

namespace korvo::formats {

// Red in bits 16-23, green in 8-15, blue in 0-7; the top byte is ignored. This is a BMP colour's
// byte order in memory.
using Color = uint32_t;

constexpr Color makeColor(uint32_t red, uint32_t green, uint32_t blue) {
    return (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

// The same colour in three 10-bit fields, where four samples can be summed with one addition each.
constexpr uint32_t widenColor(Color color) {
    return (color & 0xFF0000) << 4 | (color & 0xFF00) << 2 | (color & 0xFF);
}

constexpr Color narrowColor(uint32_t fields) { return makeColor(fields >> 20, fields >> 10, fields); }

constexpr uint32_t swapRedAndBlue(uint32_t pixel) {
    return (pixel & 0xFF00FF00) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16;
}

constexpr uint32_t toRgb565(Color color) {
    return packRgb565(color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF);
}

constexpr uint32_t kOpaque = 0xFF000000;

// 0 for a format that storeColors cannot write.
constexpr int opaquePixelSize(PixelFormat format) {
    switch (format) {
        case KORVO_PIXEL_RGB565: return 2;
        case KORVO_PIXEL_RGB888:
        case KORVO_PIXEL_RGB565_ALPHA: return 3;
        case KORVO_PIXEL_ARGB8888:
        case KORVO_PIXEL_RGBA8888:
        case KORVO_PIXEL_BGRA8888: return 4;
        default: return 0;
    }
}

// The pixel's bytes, first byte lowest.
constexpr uint32_t encodeColor(Color color, PixelFormat format) {
    switch (format) {
        case KORVO_PIXEL_RGB565:
        case KORVO_PIXEL_RGB565_ALPHA: return toRgb565(color) | 0xFF0000;
        case KORVO_PIXEL_ARGB8888: return swapRedAndBlue(color) << 8 | 0xFF;
        case KORVO_PIXEL_BGRA8888: return color | kOpaque;
        default: return swapRedAndBlue(color) | kOpaque;
    }
}

template <PixelFormat Format, class ColorAt>
void storeColorsAs(uint8_t* out, ptrdiff_t step, int count, ColorAt colorAt) {
    for (int x = 0; x < count; ++x) {
        const uint32_t pixel = encodeColor(colorAt(static_cast<size_t>(x)), Format);
        std::memcpy(out + x * step, &pixel, opaquePixelSize(Format));
    }
}

// Stores colorAt(0) to colorAt(count - 1), `step` bytes apart, in that order.
template <class ColorAt>
void storeColors(uint8_t* out, ptrdiff_t step, int count, PixelFormat format, ColorAt colorAt) {
    switch (format) {
        case KORVO_PIXEL_RGB565: return storeColorsAs<KORVO_PIXEL_RGB565>(out, step, count, colorAt);
        case KORVO_PIXEL_RGB888: return storeColorsAs<KORVO_PIXEL_RGB888>(out, step, count, colorAt);
        case KORVO_PIXEL_RGB565_ALPHA:
            return storeColorsAs<KORVO_PIXEL_RGB565_ALPHA>(out, step, count, colorAt);
        case KORVO_PIXEL_ARGB8888: return storeColorsAs<KORVO_PIXEL_ARGB8888>(out, step, count, colorAt);
        case KORVO_PIXEL_RGBA8888: return storeColorsAs<KORVO_PIXEL_RGBA8888>(out, step, count, colorAt);
        case KORVO_PIXEL_BGRA8888: return storeColorsAs<KORVO_PIXEL_BGRA8888>(out, step, count, colorAt);
        default: return;
    }
}

}  // namespace korvo::formats
