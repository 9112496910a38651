// The defective pixels of a sensor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dng/base/geometry.h"

namespace korvo::dng {

// The searches need a sorted list.
struct KorvoDngBadPixelList {
    static constexpr uint32_t kNoIndex = UINT32_MAX;

    void addPoint(const KorvoDngPoint& point) { mPoints.push_back(point); }
    void addRect(const KorvoDngRect& rect) { mRects.push_back(rect); }
    void sort();

    // Whether no other point and no rectangle comes within `radius` rows and columns.
    bool isPointIsolated(uint32_t index, uint32_t radius) const;
    // Whether no other rectangle does.
    bool isRectIsolated(uint32_t index, uint32_t radius) const;
    // Whether a pixel is inside the image and not listed. `index` is that of the listed point being repaired;
    // with kNoIndex only the rectangles count.
    bool isPointValid(const KorvoDngPoint& point, const KorvoDngRect& imageBounds,
                      uint32_t index = kNoIndex) const;

    std::vector<KorvoDngPoint> mPoints;
    std::vector<KorvoDngRect> mRects;
};

// Which pixels of a window lie in any of some rectangles, at a cost that does not grow with their overlap.
class RectCoverage {
public:
    RectCoverage(const std::vector<KorvoDngRect>& rects, const KorvoDngRect& window);

    // False outside the window.
    bool isUncovered(const KorvoDngPoint& point) const {
        return window_.contains(point) && depths_[indexOf(point.v, point.h)] == 0;
    }

private:
    size_t indexOf(int32_t row, int32_t col) const {
        return static_cast<size_t>(row - window_.top) * stride_ + static_cast<size_t>(col - window_.left);
    }

    KorvoDngRect window_;
    size_t stride_;
    std::vector<int32_t> depths_;  // how many rectangles lie over each pixel, with a spare row and column
};

}  // namespace korvo::dng
