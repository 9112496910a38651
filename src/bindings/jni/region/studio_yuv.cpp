/*
 * Converts tightly packed RGBA pixels to a full-size luma plane followed by the Cb and Cr planes,
 * whose sides are halved and rounded up, so 3 by 3 pixels fill 9, 4 and 4 bytes.
 */
#include "bindings/jni/region/region_decoder.h"
#include "foundation/arithmetic.h"

namespace {

constexpr size_t kPixelBytes = 4;

// One component of ITU-R BT.601, with weights in 256ths.
struct Component {
    int offset, red, green, blue;

    uint8_t of(const uint8_t* pixel) const {
        // White gives 16 + (220 * 255 >> 8) = 235 for luma. A negative sum is shifted towards
        // minus infinity, so pure red gives a Cb of 128 - 38 = 90.
        return static_cast<uint8_t>(offset + ((red * pixel[0] + green * pixel[1] + blue * pixel[2]) >> 8));
    }
};

constexpr Component kLuma = {16, 66, 129, 25};
constexpr Component kCb = {128, -38, -74, 112};
constexpr Component kCr = {128, 112, -94, -18};

}  // namespace

void argb88882Yuv420p(uint8_t* yuv, const uint8_t* rgba, int width, int height) {
    if (!yuv || !rgba || width < 1 || height < 1) return;
    const size_t columns = width, rows = height;
    for (size_t i = 0; i < columns * rows; ++i) yuv[i] = kLuma.of(rgba + i * kPixelBytes);

    uint8_t* cb = yuv + columns * rows;
    uint8_t* cr = cb + korvo::ceilDiv(columns, 2) * korvo::ceilDiv(rows, 2);
    for (size_t y = 0; y < rows; y += 2) {
        for (size_t x = 0; x < columns; x += 2) {
            const uint8_t* pixel = rgba + (y * columns + x) * kPixelBytes;
            *cb++ = kCb.of(pixel);
            *cr++ = kCr.of(pixel);
        }
    }
}
