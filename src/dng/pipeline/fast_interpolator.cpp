/*
 * Shrinks a mosaic image and separates its colours in one step. The constructor turns the colour
 * pattern into a map from pattern position to output plane, which later calls only read. The
 * whole-image call hands quadrants of the output to the per-area call, which averages one source
 * cell for each output pixel. Cell size and position follow from the full image sizes, not from
 * the area, so the split into quadrants does not change the result.
 */
#include "dng/pipeline/fast_interpolator.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>

#include "dng/base/rounding.h"
#include "dng/pipeline/quadrants.h"

namespace korvo::dng {
namespace {

// Cells start and end on even positions, so that those of a Bayer pattern all hold the same mix of colours.
int32_t evenBelow(double value) { return truncateTo<int32_t>(value) & ~1; }

// The down-scale follows from the file's crop size, which may claim far more pixels than there are. A side
// that spans both the pattern and the distance to the next cell loses nothing by ending there.
int32_t withinReason(int32_t downScale, double scale) {
    return std::min(downScale, truncateTo<int32_t>(std::max<double>(std::ceil(scale), kMaxCfaPattern)));
}

}  // namespace

KorvoDngFastInterpolator::KorvoDngFastInterpolator(const KorvoDngMosaicInfo& mosaic,
                                                   const KorvoDngPoint& downScale, uint32_t srcPlane)
    : mosaic_(mosaic), downScale_(downScale), srcPlane_(srcPlane) {
    const auto colors = std::span(mosaic.mPlaneColor).first(mosaic.mColorPlanes);
    for (size_t row = 0; row < kMaxCfaPattern; ++row) {
        std::ranges::transform(mosaic.mPattern[row], planeMap_[row].begin(), [&](uint8_t color) {
            // If two planes name the same colour, the first one gets its samples and the later one
            // stays at 0.
            const auto found = std::ranges::find(colors, color);
            return found == colors.end() ? kNoPlane : static_cast<uint8_t>(found - colors.begin());
        });
    }
}

void KorvoDngFastInterpolator::interpolate(const KorvoDngImage& src, KorvoDngImage& dst) const {
    const auto fastInterpolateTask = [&](const KorvoDngRect& quadrant) { interpolate(src, dst, quadrant); };
    runQuadrants(dst.bounds, fastInterpolateTask);
}

void KorvoDngFastInterpolator::interpolate(const KorvoDngImage& src, KorvoDngImage& dst,
                                           const KorvoDngRect& area) const {
    const KorvoDngPoint srcSize = src.bounds.size();
    const double scaleV = static_cast<double>(srcSize.v) / dst.bounds.height();
    const double scaleH = static_cast<double>(srcSize.h) / dst.bounds.width();
    // With 4000 source columns for 900 output columns the scale is 4.44 and the cell is 4 wide;
    // output columns 1, 2 and 3 start at 4, 8 and 12. A scale below 2 gives a side of 0, which
    // holds no colour and so leads to the fallback.
    KorvoDngPoint cellSize = {evenBelow(scaleV), evenBelow(scaleH)};
    if (!mosaic_.isSafeDownScale(cellSize)) {
        cellSize = {withinReason(downScale_.v, scaleV), withinReason(downScale_.h, scaleH)};
    }
    // A cell larger than the source would make the limits on `top` and `left` below negative.
    cellSize = {std::min(cellSize.v, srcSize.v), std::min(cellSize.h, srcSize.h)};

    for (int32_t row = area.top; row < area.bottom; ++row) {
        const int32_t top = std::min(evenBelow(row * scaleV), srcSize.v - cellSize.v);
        for (int32_t col = area.left; col < area.right; ++col) {
            const int32_t left = std::min(evenBelow(col * scaleH), srcSize.h - cellSize.h);
            const KorvoDngRect cell = {top, left, top + cellSize.v, left + cellSize.h};
            if (dst.pixelType == kTypeShort) {
                averageCell(src.view, cell, dst.view.at<uint16_t>(row, col));
            } else {
                averageCell(src.view, cell, dst.view.at<float>(row, col));
            }
        }
    }
}

template <typename Sample>
void KorvoDngFastInterpolator::averageCell(const KorvoDngPixelBuffer& src, const KorvoDngRect& cell,
                                           Sample* pixel) const {
    constexpr bool kIsFloat = std::is_floating_point_v<Sample>;
    // The extra slot at kNoPlane collects samples whose colour has no plane, which spares the
    // inner loop a branch; it is never written out. Sums of 16-bit samples need 64 bits, as 65538
    // full-scale samples already overflow 32.
    std::array<std::conditional_t<kIsFloat, double, uint64_t>, kNoPlane + 1> sums{};
    std::array<uint32_t, kNoPlane + 1> counts{};
    const KorvoDngPoint period = mosaic_.mPatternSize;
    // The phase comes from the absolute column, so a cell may start anywhere in the pattern:
    // column 5 with a period of 2 starts at phase 1.
    const int32_t firstPhase = cell.left % period.h;

    for (int32_t row = cell.top; row < cell.bottom; ++row) {
        const uint8_t* planes = planeMap_[static_cast<size_t>(row % period.v)].data();
        for (int32_t col = cell.left, phase = firstPhase; col < cell.right; ++col) {
            sums[planes[phase]] += *src.at<Sample>(row, col, srcPlane_);
            ++counts[planes[phase]];
            if (++phase == period.h) phase = 0;
        }
    }
    for (uint32_t plane = 0; plane < mosaic_.mColorPlanes; ++plane) {
        // A plane without samples divides 0 by 1 and becomes 0. Integers round to nearest: a sum
        // of 10 over 4 samples gives (10 + 2) / 4 = 3.
        const uint32_t count = std::max(counts[plane], 1U);
        const uint32_t rounding = kIsFloat ? 0 : count / 2;
        pixel[plane] = static_cast<Sample>((sums[plane] + rounding) / count);
    }
}

}  // namespace korvo::dng
