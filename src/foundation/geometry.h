// Sizes and rectangles, in pixels.
#pragma once

#include <cstdint>

namespace korvo {

// (value + 1) / 2 for a value that is not negative, without the overflow.
constexpr int halfUp(int value) { return value - value / 2; }

struct Size {
    int width = 0;
    int height = 0;

    constexpr bool empty() const { return width < 1 || height < 1; }
    constexpr bool fitsInside(Size box) const { return width <= box.width && height <= box.height; }
    // Even four times the largest area fits in the result.
    constexpr uint64_t area() const { return empty() ? 0 : uint64_t(width) * uint64_t(height); }
    constexpr Size transposed() const { return {height, width}; }
    // Of a 4:2:0 chroma plane.
    constexpr Size chroma() const { return {halfUp(width), halfUp(height)}; }
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static constexpr Rect at(int left, int top, Size extent) {
        return {left, top, extent.width, extent.height};
    }

    constexpr Size size() const { return {width, height}; }
    constexpr bool empty() const { return size().empty(); }
    // For a rectangle that has been clipped to an image; those of a caller's may overflow.
    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace korvo
