#include "imaging/planes.h"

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

void copyPlane(Plane from, Plane to, Size size, int sampleBytes) {
    if (size.empty()) return;
    for (int y = 0; y < size.height; ++y) {
        std::memcpy(to.row(y), from.row(y), size_t(size.width) * sampleBytes);
    }
}

}  // namespace korvo::imaging
