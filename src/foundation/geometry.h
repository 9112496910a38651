// Sizes and rectangles, in pixels.
#pragma once

#include <algorithm>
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

// The part of `region` inside `bounds`; empty when they do not meet. The region may lie anywhere, so its far
// edges need 64 bits.
constexpr Rect clip(const Rect& region, const Rect& bounds) {
    const int left = std::max(region.x, bounds.x);
    const int top = std::max(region.y, bounds.y);
    const int64_t right =
        std::min<int64_t>(int64_t{region.x} + region.width, int64_t{bounds.x} + bounds.width);
    const int64_t bottom =
        std::min<int64_t>(int64_t{region.y} + region.height, int64_t{bounds.y} + bounds.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

}  // namespace korvo
