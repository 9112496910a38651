#include "imaging/planes.h"

#include <algorithm>
#include <cstring>

namespace korvo::imaging {

void clearYuv(uint8_t* image, Size size) {
    if (size.empty()) return;
    std::memset(image, 0, size.area());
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

void placeChroma(ConstPlane from, Plane canvas, Rect place, int sampleBytes) {
    if (place.empty()) return;
    const auto sampleOf = [](int canvasSample, int offset, int length) {
        return std::clamp(2 * canvasSample - offset, 0, length - 1) / 2;
    };
    const int firstColumn = place.x / 2, endColumn = halfUp(place.right());
    for (int row = place.y / 2; row < halfUp(place.bottom()); ++row) {
        const uint8_t* source = from.row(sampleOf(row, place.y, place.height));
        uint8_t* target = canvas.row(row);
        if (place.x % 2 == 0) {
            std::memcpy(target + ptrdiff_t{firstColumn} * sampleBytes, source,
                        size_t(endColumn - firstColumn) * sampleBytes);
            continue;
        }
        for (int column = firstColumn; column < endColumn; ++column) {
            std::memcpy(target + ptrdiff_t{column} * sampleBytes,
                        source + ptrdiff_t{sampleOf(column, place.x, place.width)} * sampleBytes,
                        sampleBytes);
        }
    }
}

}  // namespace korvo::imaging
