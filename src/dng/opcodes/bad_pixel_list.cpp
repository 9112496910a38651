/*
 * Tells which listed defects stand alone and which pixels may serve to repair others. sort must
 * run after the last addition, because points are found by binary search. Rectangles are searched
 * one by one, except in RectCoverage, which prepares a table for one window so that a lookup costs
 * a single read.
 */
#include "dng/opcodes/bad_pixel_list.h"

#include <algorithm>
#include <numeric>

namespace korvo::dng {
namespace {

bool intersect(const KorvoDngRect& a, const KorvoDngRect& b) { return !(a & b).isEmpty(); }

}  // namespace

void KorvoDngBadPixelList::sort() {
    std::ranges::sort(mPoints);
    std::ranges::sort(mRects);
}

bool KorvoDngBadPixelList::isPointIsolated(uint32_t index, uint32_t radius) const {
    const KorvoDngRect near =
        KorvoDngRect{0, 0, 1, 1}.movedBy(mPoints[index]).grownBy(saturateToInt32(radius));
    // Each row adds the distance between two binary searches, which needs the points ordered by
    // row and then column. The point finds itself, so a count of 1 still means alone, while a
    // point listed twice is not isolated.
    ptrdiff_t nearPoints = 0;
    for (int32_t row = near.top; row < near.bottom; ++row) {
        nearPoints += std::ranges::lower_bound(mPoints, KorvoDngPoint{row, near.right}) -
                      std::ranges::lower_bound(mPoints, KorvoDngPoint{row, near.left});
    }
    return nearPoints <= 1 &&
           std::ranges::none_of(mRects, [&](const KorvoDngRect& rect) { return intersect(rect, near); });
}

bool KorvoDngBadPixelList::isRectIsolated(uint32_t index, uint32_t radius) const {
    const KorvoDngRect near = mRects[index].grownBy(saturateToInt32(radius));
    // Compares addresses and not values, so a rectangle that is listed twice has its twin for a
    // neighbour.
    return std::ranges::none_of(
        mRects, [&](const KorvoDngRect& rect) { return &rect != &mRects[index] && intersect(rect, near); });
}

bool KorvoDngBadPixelList::isPointValid(const KorvoDngPoint& point, const KorvoDngRect& imageBounds,
                                        uint32_t index) const {
    return imageBounds.contains(point) &&
           (index == kNoIndex || !std::ranges::binary_search(mPoints, point)) &&
           std::ranges::none_of(mRects, [&](const KorvoDngRect& rect) { return rect.contains(point); });
}

RectCoverage::RectCoverage(const std::vector<KorvoDngRect>& rects, const KorvoDngRect& window)
    : window_(window), stride_(size_t{window.width()} + 1), depths_(stride_ * (size_t{window.height()} + 1)) {
    // Each rectangle marks only its corners; running sums across and down then fill it in.
    for (const KorvoDngRect& rect : rects) {
        const KorvoDngRect inside = rect & window;
        if (inside.isEmpty()) continue;
        // In a window 4 wide, a rectangle over columns 1 and 2 leaves 0 1 0 -1 0 in its top row,
        // which sums to 0 1 1 0 0. The spare row and column take the marks of rectangles that
        // reach the far edges.
        ++depths_[indexOf(inside.top, inside.left)];
        --depths_[indexOf(inside.top, inside.right)];
        --depths_[indexOf(inside.bottom, inside.left)];
        ++depths_[indexOf(inside.bottom, inside.right)];
    }
    // Every row adds up to 0, so one sum can run through all of them.
    std::partial_sum(depths_.begin(), depths_.end(), depths_.begin());
    for (size_t i = stride_; i < depths_.size(); ++i) depths_[i] += depths_[i - stride_];
}

}  // namespace korvo::dng
