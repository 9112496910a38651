/*
 * Turns interleaved pixels into a luma plane and two smaller chroma planes, and back. Both ways
 * back share one walk over the planes, expandPlanes, and differ in the function that writes a
 * pixel, whose parameter order says which chroma plane comes first. The way there fills the planes
 * through a single advancing pointer, so the order of its steps is the layout. The caller provides
 * the buffers, which must hold the sizes that YuvLayout gives.
 */
#include "dng/noise/yuv_planes.h"

#include <algorithm>

#include "dng/base/rounding.h"
#include "foundation/pixel_format.h"

namespace korvo::dng {
namespace {

// Calls `writePixel(pixel, luma, first chroma, second chroma)`, with chroma centred on 0.
template <typename WritePixel>
void expandPlanes(uint8_t* dst, size_t pixelBytes, const uint8_t* src, const YuvLayout layout,
                  WritePixel writePixel) {
    const uint8_t* luma = src;
    for (int y = 0; y < layout.height; ++y) {
        // Two rows share a row of chroma, and two columns a sample: at width 5, rows 2 and 3 start
        // at chroma sample 3, and column 4 takes the third sample from there.
        const size_t chromaRow = static_cast<size_t>(y / 2) * layout.chromaWidth;
        const uint8_t* first = src + layout.chromaOffset(0) + chromaRow;
        const uint8_t* second = src + layout.chromaOffset(1) + chromaRow;
        for (int x = 0; x < layout.width; ++x, dst += pixelBytes) {
            writePixel(dst, *luma++, first[x / 2] - kNeutralChroma, second[x / 2] - kNeutralChroma);
        }
    }
}

uint8_t lumaOf(const uint8_t* rgb) {
    // The weights add up to 1, so greys keep their value.
    return truncateTo<uint8_t>(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2] + 0.5);
}

uint8_t chromaOf(const uint8_t* rgb, size_t channel, double scale) {
    // A grey does not differ from its luma and lands on kNeutralChroma.
    return truncateTo<uint8_t>((rgb[channel] - lumaOf(rgb)) * scale + kNeutralChroma + 0.5);
}

}  // namespace

void fullRangeYuv420ToRgba(uint8_t* dst, const uint8_t* src, int width, int height) {
    // JFIF's factors in 16-bit fixed point.
    constexpr int kBits = 16;
    constexpr int kCrToRed = 91881, kCrToGreen = 46802, kCbToGreen = 22554, kCbToBlue = 116130;
    expandPlanes(dst, kRgbaBytes, src, {width, height}, [](uint8_t* pixel, int luma, int cb, int cr) {
        // Adding half before the shift rounds to the nearest, below 0 as well: for red, a `cr` of
        // 10 gives 14 and one of -10 gives -14. The clamp must precede the narrowing, or bright
        // pixels would wrap to dark ones.
        const auto plusLuma = [luma](int fixed) {
            return static_cast<uint8_t>(
                std::clamp(luma + ((fixed + (1 << (kBits - 1))) >> kBits), 0, UINT8_MAX));
        };
        pixel[0] = plusLuma(kCrToRed * cr);
        pixel[1] = plusLuma(-kCrToGreen * cr - kCbToGreen * cb);
        pixel[2] = plusLuma(kCbToBlue * cb);
        pixel[3] = UINT8_MAX;
    });
}

void Bitmap2Yuv420p(uint8_t* dst, const uint8_t* src, int width, int height) {
    const YuvLayout layout(width, height);
    for (size_t i = 0; i < layout.chromaOffset(0); ++i) *dst++ = lumaOf(src + i * kRgbBytes);

    // An odd last row or column counts twice.
    const auto pixelAt = [&](int y, int x) {
        return src +
               (static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * kRgbBytes;
    };
    const auto writeChroma = [&](size_t channel, double scale) {
        const auto at = [&](int y, int x) { return chromaOf(pixelAt(y, x), channel, scale); };
        for (int y = 0; y < height; y += 2) {
            // Each of the four is converted and rounded before they are averaged, and the 2 rounds
            // again: 100, 101, 101 and 101 give 405 / 4 = 101.
            for (int x = 0; x < width; x += 2)
                *dst++ = (at(y, x) + at(y, x + 1) + at(y + 1, x) + at(y + 1, x + 1) + 2) / 4;
        }
    };
    // The plane from red goes first and the one from blue second, as Yuv420p2Bitmap expects.
    writeChroma(0, 0.713);
    writeChroma(2, 0.564);
}

void Yuv420p2Bitmap(uint8_t* dst, const uint8_t* src, int width, int height) {
    expandPlanes(dst, kRgbBytes, src, {width, height}, [](uint8_t* pixel, int luma, int cr, int cb) {
        pixel[0] = truncateTo<uint8_t>(luma + 1.403 * cr);
        pixel[1] = truncateTo<uint8_t>(luma - 0.714 * cr - 0.344 * cb);
        pixel[2] = truncateTo<uint8_t>(luma + 1.773 * cb);
    });
}

}  // namespace korvo::dng
