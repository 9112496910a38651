// The caller's RGBA8888 picture, and how 8-bit images are copied into it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dng/base/geometry.h"
#include "dng/pipeline/image.h"

namespace korvo::dng {

// Packed rows in memory that belongs to someone else.
struct RgbaPicture {
    static constexpr size_t kBytesPerPixel = 4;

    uint8_t* pixels;
    uint32_t width;
    uint32_t height;

    KorvoDngRect bounds() const { return boundsOfSize(height, width); }
    // Raises the overflow error for a size that no memory could have.
    size_t byteCount() const;

    void clear() const;
    void makeOpaque() const;

    // Copies `area` of an 8-bit RGB or gray image, opaque, with its corner at `at` (not negative). What does
    // not fit is left out.
    void draw(const KorvoDngImage& image, const KorvoDngRect& area, const KorvoDngPoint& at) const;
    // The same, in the middle of a picture that is larger than the area.
    void drawCentred(const KorvoDngImage& image, const KorvoDngRect& area) const;
};

// Clears `dst` and copies the top-left corner of packed RGB pixels into it. Returns the width copied, or
// `srcWidth` when nothing is.
uint32_t convertRGB2RGBA(uint8_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint8_t* src,
                         uint32_t srcWidth, uint32_t srcHeight);

}  // namespace korvo::dng
