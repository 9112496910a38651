// The sides of a picture, in pixels.
#pragma once

#include <cstdint>

namespace korvo {

struct Size {
    int32_t width = 0;
    int32_t height = 0;

    constexpr bool isEmpty() const { return width < 1 || height < 1; }
    constexpr bool fitsInside(Size box) const { return width <= box.width && height <= box.height; }
    // Widened before the multiplication: 65536 by 65536 is 4294967296, which 32 bits cannot hold.
    // Two negative sides give a positive area, so isEmpty is the test for those.
    constexpr int64_t area() const { return int64_t{width} * height; }
    constexpr Size transposed() const { return {height, width}; }
    constexpr bool operator==(const Size&) const = default;
};

}  // namespace korvo
