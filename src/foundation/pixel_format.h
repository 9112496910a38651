// The memory layout of a picture in each pixel format.
#pragma once

#include <korvo/constants.h>

#include <optional>

#include "foundation/arithmetic.h"

namespace korvo {

inline constexpr int kRgb565Bytes = 2;
inline constexpr int kRgbBytes = 3;
inline constexpr int kRgbaBytes = 4;
inline constexpr int kAlphaByte = 3;  // of an RGBA8888 or BGRA8888 pixel
inline constexpr uint8_t kNeutralChroma = 128;

// Bytes per pixel of a format whose pixels are all alike; 0 for the YUV formats and for unknown codes.
constexpr int bytesPerPixel(PixelFormat format) {
    switch (format) {
        case KORVO_PIXEL_GRAY8:
        case KORVO_PIXEL_INDEX8: return 1;
        case KORVO_PIXEL_RGB565:
        case KORVO_PIXEL_RGB565_ALT: return kRgb565Bytes;
        case KORVO_PIXEL_RGB888: return kRgbBytes;
        case KORVO_PIXEL_ARGB8888:
        case KORVO_PIXEL_RGBA8888:
        case KORVO_PIXEL_BGRA8888: return kRgbaBytes;
        default: return 0;
    }
}

// Luma samples across and down for each chroma sample.
struct Subsampling {
    int horizontal;
    int vertical;
};

// Nothing for a format that is not YUV.
constexpr std::optional<Subsampling> chromaSubsampling(PixelFormat format) {
    switch (format) {
        case KORVO_PIXEL_I420:
        case KORVO_PIXEL_NV21:
        case KORVO_PIXEL_NV12: return Subsampling{2, 2};
        case KORVO_PIXEL_I422:
        case KORVO_PIXEL_YUYV: return Subsampling{2, 1};
        case KORVO_PIXEL_I440: return Subsampling{1, 2};
        case KORVO_PIXEL_I444: return Subsampling{1, 1};
        default: return {};
    }
}

// Bytes of a whole picture; nothing for an unknown format, a negative side or a size beyond memory.
constexpr std::optional<size_t> pictureSize(PixelFormat format, int64_t width, int64_t height) {
    if (const int bytes = bytesPerPixel(format)) return checkedProduct(width, height, bytes);
    const auto subsampling = chromaSubsampling(format);
    const auto luma = checkedProduct(width, height);
    if (!subsampling || !luma) return {};

    const int64_t chromaWidth = ceilDiv(width, subsampling->horizontal);
    if (format == KORVO_PIXEL_YUYV) return checkedProduct(chromaWidth, height, 4);
    const auto chroma = checkedProduct(chromaWidth, ceilDiv(height, subsampling->vertical), 2);
    return chroma ? checkedSum(*luma, *chroma) : std::nullopt;
}

// Keeps the top bits of each 8-bit channel.
constexpr uint16_t packRgb565(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
}

}  // namespace korvo
