/*
 * Expands 8-bit gray or RGB rows to RGBA8888 in memory that the caller owns. Drawing and
 * converting both clip the size to the destination first and then hand single rows to expandRow,
 * which checks no bounds itself. Drawing leaves the pixels around the copied area as they were,
 * whereas the conversion clears the destination beforehand.
 */
#include "dng/rgba_picture.h"

#include <algorithm>
#include <cstring>

#include "dng/base/error.h"
#include "foundation/arithmetic.h"
#include "foundation/pixel_format.h"
#include "simd/simd.h"

namespace korvo::dng {
namespace {

constexpr uint8_t kOpaque = 255;

// Pixels of fewer than three samples are gray.
void expandRow(const uint8_t* source, size_t samples, uint8_t* out, size_t count) {
    constexpr size_t kStep = simd::U8x16::kLanes;
    size_t x = 0;
    if (samples == kRgbBytes) {
        // Takes whole blocks only, so that no load or store passes the end of a row. With 16 lanes
        // and 35 pixels, it stops at x = 32 and the loop below does the last 3.
        for (; x + kStep <= count; x += kStep) {
            const auto [red, green, blue] = simd::loadInterleaved3(source + x * kRgbBytes);
            simd::storeInterleaved(out + x * RgbaPicture::kBytesPerPixel, red, green, blue,
                                   simd::splat<uint8_t>(kOpaque));
        }
    }
    // A step of 0 reads the first sample three times, so the second sample of a two-sample pixel
    // is ignored.
    const size_t channelStep = samples < kRgbBytes ? 0 : 1;
    for (; x < count; ++x) {
        const uint8_t* pixel = source + x * samples;
        const uint8_t rgba[] = {pixel[0], pixel[channelStep], pixel[2 * channelStep], kOpaque};
        std::memcpy(out + x * sizeof rgba, rgba, sizeof rgba);
    }
}

// How much of `size` fits into `room` from `start` on.
uint32_t fitting(uint32_t size, uint32_t start, uint32_t room) {
    // The comparison keeps the unsigned subtraction from wrapping. A size of 100 from 30 in a room
    // of 80 gives 50.
    return start < room ? std::min(size, room - start) : 0;
}

int32_t centredStart(uint32_t size, uint32_t room) {
    // An odd remainder goes to the far side: 5 in 8 starts at 1. A size beyond the room starts at
    // 0, so draw cuts its right or bottom end.
    return size < room ? static_cast<int32_t>((room - size) / 2) : 0;
}

}  // namespace

size_t RgbaPicture::byteCount() const {
    const std::optional<size_t> bytes = checkedProduct(width, height, kBytesPerPixel);
    if (!bytes) ThrowOverflow("RgbaPicture::byteCount");
    return *bytes;
}

void RgbaPicture::clear() const { std::fill_n(pixels, byteCount(), 0); }

void RgbaPicture::makeOpaque() const {
    uint8_t* const bytes = pixels;
    for (size_t alpha = kRgbBytes, end = byteCount(); alpha < end; alpha += kBytesPerPixel)
        bytes[alpha] = kOpaque;
}

void RgbaPicture::draw(const KorvoDngImage& image, const KorvoDngRect& area, const KorvoDngPoint& at) const {
    const uint32_t rows = fitting(area.height(), at.v, height);
    const uint32_t cols = fitting(area.width(), at.h, width);
    for (size_t row = 0; row < rows && cols > 0; ++row) {
        expandRow(image.view.at<uint8_t>(area.top + static_cast<int32_t>(row), area.left), image.planes,
                  pixels + ((at.v + row) * width + at.h) * kBytesPerPixel, cols);
    }
}

void RgbaPicture::drawCentred(const KorvoDngImage& image, const KorvoDngRect& area) const {
    draw(image, area, {centredStart(area.height(), height), centredStart(area.width(), width)});
}

uint32_t convertRGB2RGBA(uint8_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint8_t* src,
                         uint32_t srcWidth, uint32_t srcHeight) {
    RgbaPicture{dst, dstWidth, dstHeight}.clear();
    const uint32_t rows = std::min(dstHeight, srcHeight);
    const uint32_t cols = std::min(dstWidth, srcWidth);
    for (size_t row = 0; row < rows; ++row) {
        expandRow(src + row * srcWidth * kRgbBytes, kRgbBytes,
                  dst + row * dstWidth * RgbaPicture::kBytesPerPixel, cols);
    }
    return rows > 0 && cols > 0 ? cols : srcWidth;
}

}  // namespace korvo::dng
