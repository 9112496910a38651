/*
 * Fills packed images with black, and copies planes row by row, since the two sides may have
 * different pitches.
 */
#include "imaging/planes.h"

#include <algorithm>
#include <cstring>

namespace korvo::imaging {

void clearYuv(uint8_t* image, Size size) {
    if (size.empty()) return;
    std::memset(image, 0, size.area());
    // Both chroma layouts take the same number of bytes after the luma, so one fill serves either:
    // an image of 4 by 2 has 8 bytes of luma, then 4 of chroma.
    std::memset(image + size.area(), kNeutralChroma, yuvBytes(size) - size.area());
}

void clearPixels(uint8_t* image, Size size, int pixelBytes) {
    if (!size.empty()) std::memset(image, 0, size.area() * pixelBytes);
}

void fillOpaqueBlack(uint8_t* image, Size size) {
    constexpr uint8_t kOpaqueBlack[kRgbaBytes] = {0, 0, 0, UINT8_MAX};
    for (uint64_t i = 0; i < size.area(); ++i) std::memcpy(image + i * kRgbaBytes, kOpaqueBlack, kRgbaBytes);
}

void copyPlane(Plane from, Plane to, Size size, int sampleBytes) {
    if (size.empty()) return;
    for (int y = 0; y < size.height; ++y) {
        std::memcpy(to.row(y), from.row(y), size_t(size.width) * sampleBytes);
    }
}

void placeChroma(ConstPlane from, Size samples, Plane canvas, Rect place, int sampleBytes) {
    if (place.empty() || samples.empty()) return;
    const int firstColumn = place.x / 2, firstRow = place.y / 2;
    // Counted from the rounded ends, not from the width: x = 3 and width 4 touch canvas columns 1
    // to 3, which is three samples, while the picture has only two, so the third repeats the
    // second.
    const int columns = halfUp(place.right()) - firstColumn, rows = halfUp(place.bottom()) - firstRow;
    const int copied = std::min(columns, samples.width);
    for (int row = 0; row < rows; ++row) {
        const uint8_t* source = from.row(std::min(row, samples.height - 1));
        uint8_t* target = canvas.row(firstRow + row) + ptrdiff_t{firstColumn} * sampleBytes;
        std::memcpy(target, source, size_t(copied) * sampleBytes);
        for (int column = copied; column < columns; ++column) {
            std::memcpy(target + ptrdiff_t{column} * sampleBytes,
                        source + ptrdiff_t{copied - 1} * sampleBytes, sampleBytes);
        }
    }
}

}  // namespace korvo::imaging
