// Between interleaved RGB and the full-range 4:2:0 planes in which noise is filtered: luma, then two planes
// of chroma that are half as wide and high, rounded up. All rows are packed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvo::dng {

struct YuvLayout {
    YuvLayout(int lumaWidth, int lumaHeight)
        : width(lumaWidth),
          height(lumaHeight),
          chromaWidth(width - width / 2),
          chromaHeight(height - height / 2) {}

    // Where chroma plane 0 or 1 starts.
    size_t chromaOffset(size_t plane) const {
        return static_cast<size_t>(width) * height + plane * chromaWidth * chromaHeight;
    }
    size_t size() const { return chromaOffset(2); }

    int width;
    int height;
    int chromaWidth;
    int chromaHeight;
};

// The inverse of rgba8888_to_yuv420: Cb comes before Cr, and alpha becomes 255. The library's exported
// conversion back expects studio range, and would crush the shadows and burn the highlights.
void fullRangeYuv420ToRgba(uint8_t* dst, const uint8_t* src, int width, int height);

// Pixels of three bytes, and Cr before Cb.
void Bitmap2Yuv420p(uint8_t* dst, const uint8_t* src, int width, int height);
void Yuv420p2Bitmap(uint8_t* dst, const uint8_t* src, int width, int height);

}  // namespace korvo::dng
