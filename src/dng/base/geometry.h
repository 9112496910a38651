// Points and rectangles in image coordinates. The vertical coordinate always comes first.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dng/base/rounding.h"

namespace korvo::dng {

// A position, an offset or a size.
struct KorvoDngPoint {
    int32_t v = 0;
    int32_t h = 0;

    // Row by row, then from left to right.
    // NOLINTNEXTLINE(modernize-use-nullptr): the 0 is in the comparison that the compiler writes
    auto operator<=>(const KorvoDngPoint&) const = default;
};

struct KorvoDngPointReal64 {
    double v = 0;
    double h = 0;
};

// Half-open: `bottom` and `right` lie just outside.
struct KorvoDngRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;

    constexpr bool isEmpty() const { return top >= bottom || left >= right; }
    constexpr uint32_t height() const { return extent(top, bottom); }
    constexpr uint32_t width() const { return extent(left, right); }
    constexpr uint64_t pixelCount() const { return uint64_t{height()} * width(); }
    constexpr KorvoDngPoint size() const { return {saturateToInt32(height()), saturateToInt32(width())}; }
    constexpr KorvoDngPoint corner() const { return {top, left}; }
    constexpr KorvoDngRect transposed() const { return {left, top, right, bottom}; }

    constexpr bool contains(const KorvoDngPoint& point) const {
        return point.v >= top && point.v < bottom && point.h >= left && point.h < right;
    }

    // Rectangles come from files, so these two saturate.
    constexpr KorvoDngRect movedBy(const KorvoDngPoint& offset) const {
        return {add(top, offset.v), add(left, offset.h), add(bottom, offset.v), add(right, offset.h)};
    }
    constexpr KorvoDngRect grownBy(int32_t margin) const {
        return {add(top, -margin), add(left, -margin), add(bottom, margin), add(right, margin)};
    }

    // NOLINTNEXTLINE(modernize-use-nullptr): the 0 is in the comparison that the compiler writes
    auto operator<=>(const KorvoDngRect&) const = default;

private:
    static constexpr uint32_t extent(int32_t from, int32_t to) {
        return static_cast<uint32_t>(std::max<int64_t>(0, int64_t{to} - from));
    }
    static constexpr int32_t add(int32_t a, int32_t b) { return saturateToInt32(int64_t{a} + b); }
};

// A rectangle at the origin.
constexpr KorvoDngRect boundsOfSize(uint32_t rows, uint32_t cols) {
    return {0, 0, saturateToInt32(rows), saturateToInt32(cols)};
}

// The intersection; all zero when there is none.
constexpr KorvoDngRect operator&(const KorvoDngRect& a, const KorvoDngRect& b) {
    const KorvoDngRect both = {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                               std::min(a.right, b.right)};
    return both.isEmpty() ? KorvoDngRect{} : both;
}

// Where `position` falls in a pattern that repeats every `period` (at least 1) from 0 in both directions.
constexpr int32_t phaseOf(int64_t position, int64_t period) {
    return static_cast<int32_t>((position % period + period) % period);
}

}  // namespace korvo::dng
