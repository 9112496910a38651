/*
 * Turns a crop given in rationals into whole pixels, and grows a requested region by the context
 * that developing it needs. Rows and columns go through the same one-dimensional step, with their
 * own crop origin, limit and pattern period.
 */
#include "dng/crop.h"

#include <algorithm>

#include "dng/base/rounding.h"
#include "foundation/arithmetic.h"

namespace korvo::dng {
namespace {

// Demosaicing looks at most one repeat of the colour pattern away.
constexpr int64_t kSmallestMargin = kMaxCfaPattern;

struct Interval {
    int32_t begin;
    int32_t end;
};

// A file's own border around its default crop is the context that it expects its pixels to need.
Interval withMargins(Interval wanted, int64_t cropOrigin, int64_t cropSize, int64_t limit, int64_t period) {
    const int64_t before = std::max(cropOrigin, kSmallestMargin);
    // Without the test for 0, an unset crop (origin 0, size 0) would make the whole of `limit` its
    // trailing margin.
    const int64_t after =
        cropOrigin == 0 ? kSmallestMargin : std::max(limit - cropOrigin - cropSize, kSmallestMargin);
    const int64_t begin = std::max<int64_t>(wanted.begin - before, 0);
    // Only the start is aligned: 21 with a period of 2 becomes 20, which keeps the pattern's
    // phase. The end just stops at `limit`.
    return {saturateToInt32(roundDown(begin, period)), saturateToInt32(std::min(wanted.end + after, limit))};
}

}  // namespace

DefaultCrop DefaultCrop::rounded(const HorizontalVertical<KorvoDngUrational>& origin,
                                 const HorizontalVertical<KorvoDngUrational>& size) {
    return {roundToInt32(origin.h.getReal64()), roundToInt32(origin.v.getReal64()),
            roundToInt32(size.h.getReal64()), roundToInt32(size.v.getReal64())};
}

DefaultCrop DefaultCrop::clippedTo(uint32_t imageWidth, uint32_t imageHeight) const {
    // With x = 90 and width = 50, an image 100 wide leaves 10.
    return {x, y, std::min(width, saturateToInt32(int64_t{imageWidth} - x)),
            std::min(height, saturateToInt32(int64_t{imageHeight} - y))};
}

KorvoDngRect regionWithMargins(const KorvoDngRect& region, const DefaultCrop& crop,
                               const KorvoDngRect& activeBounds, const KorvoDngPoint& period) {
    // Tested before growing, since margins could carry a region that misses the area back into it.
    if ((region & activeBounds).isEmpty()) return {};
    const Interval rows =
        withMargins({region.top, region.bottom}, crop.y, crop.height, activeBounds.bottom, period.v);
    const Interval cols =
        withMargins({region.left, region.right}, crop.x, crop.width, activeBounds.right, period.h);
    return {rows.begin, cols.begin, rows.end, cols.end};
}

}  // namespace korvo::dng
