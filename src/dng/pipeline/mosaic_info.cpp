/*
 * Holds the colour pattern of a raw image, picks a down-scale that keeps all its colours, and
 * starts the interpolation. Parsing takes the pattern, and postParse the sizes and pixel shape, so
 * both precede the choice of a scale. The choice steps through ever larger safe scales until the
 * picture would miss the wanted size by more. Interpolation then takes the bilinear path at full
 * size and the cell-averaging path at other scales.
 */
#include "dng/pipeline/mosaic_info.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <memory>
#include <span>

#include "dng/base/error.h"
#include "dng/base/rounding.h"
#include "dng/pipeline/bilinear_interpolator.h"
#include "dng/pipeline/fast_interpolator.h"

namespace korvo::dng {
namespace {

constexpr int32_t kMaxDownScale = 64;

bool isWithinLimit(const KorvoDngPoint& scale) {
    return scale.v <= kMaxDownScale && scale.h <= kMaxDownScale;
}

KorvoDngPoint scaledDown(const KorvoDngPoint& size, const KorvoDngPoint& scale) {
    // Rounds to nearest and never below 1: 4001 over 2 gives 4002 / 2 = 2001, and 1 over 4 gives 3
    // / 4 = 0, raised to 1. The factor must not be 0.
    const auto side = [](int64_t length, int32_t factor) {
        return std::max(1, saturateToInt32((length + factor / 2) / factor));
    };
    return {side(size.v, scale.v), side(size.h, scale.h)};
}

// The smallest block of pixels that is roughly square.
KorvoDngPoint squareCell(double aspectRatio) {
    constexpr double kNearlySquare = 1.8;
    constexpr int32_t kLongestSide = 4;
    // Pixels half as wide as they are high, a ratio of 0.5, give a block of one row and two
    // columns. A ratio of 0.1 would ask for 10 columns and is held to 4, and a ratio of 0 or less
    // takes 4 without dividing.
    if (aspectRatio < 1 / kNearlySquare) {
        return {1, aspectRatio > 0 ? std::min(roundToInt32(1 / aspectRatio), kLongestSide) : kLongestSide};
    }
    if (aspectRatio > kNearlySquare) return {std::min(roundToInt32(aspectRatio), kLongestSide), 1};
    return {1, 1};
}

}  // namespace

void KorvoDngMosaicInfo::parse(const KorvoDngIFD& ifd, uint32_t colorPlanes) {
    // Without a CFA directory the pattern stays 0 x 0, which hasPattern reports as no mosaic.
    if (ifd.mPhotometricInterpretation != kPhotometricCfa) return;
    // The cap is applied while the counts are unsigned, so a huge one cannot turn negative in the
    // cast.
    mPatternSize = {static_cast<int32_t>(std::min(ifd.mCFARepeatPatternRows, kMaxCfaPattern)),
                    static_cast<int32_t>(std::min(ifd.mCFARepeatPatternCols, kMaxCfaPattern))};
    mPattern = ifd.mCFAPattern;
    mColorPlanes = std::min(colorPlanes, kMaxSamplesPerPixel);
    mPlaneColor = ifd.mCFAPlaneColor;
    mCFALayout = ifd.mCFALayout;
    mBayerGreenSplit = ifd.mBayerGreenSplit;
}

void KorvoDngMosaicInfo::postParse(const KorvoDngNegative& negative, const KorvoDngImage& stage2) {
    mSrcSize = stage2.bounds.size();
    mCroppedSize = {roundToInt32(negative.mDefaultCropSizeV.getReal64()),
                    roundToInt32(negative.mDefaultCropSizeH.getReal64())};
    const double scaleV = negative.mDefaultScaleV.getReal64();
    // A vertical scale of 0 counts as square pixels rather than dividing by 0.
    mAspectRatio = scaleV > 0 ? negative.mDefaultScaleH.getReal64() / scaleV : 1;
}

bool KorvoDngMosaicInfo::hasEveryColor(const KorvoDngRect& block) const {
    // One bit for each value of a byte, so any colour can index the set unchecked.
    std::bitset<UINT8_MAX + 1> seen;
    for (int32_t row = block.top; row < block.bottom; ++row) {
        for (int32_t col = block.left; col < block.right; ++col) seen.set(colorAt(row, col));
    }
    return std::ranges::all_of(std::span(mPlaneColor).first(mColorPlanes),
                               [&](uint8_t color) { return seen[color]; });
}

bool KorvoDngMosaicInfo::isSafeDownScale(const KorvoDngPoint& scale) const {
    if (scale.v >= mPatternSize.v && scale.h >= mPatternSize.h) return true;
    // Rows and columns beyond one period add no new colours, so the block is cut to the pattern's
    // size. For the same reason it is enough to try the starts within one period. In a 2 x 2 Bayer
    // pattern a block of 2 x 1 fails, as one column lacks a colour.
    const KorvoDngRect block = {0, 0, std::min(scale.v, mPatternSize.v), std::min(scale.h, mPatternSize.h)};
    for (int32_t row = 0; row < mPatternSize.v; ++row) {
        for (int32_t col = 0; col < mPatternSize.h; ++col) {
            if (!hasEveryColor(block.movedBy({row, col}))) return false;
        }
    }
    return true;
}

// Ends at the latest when the scale covers the pattern.
KorvoDngPoint KorvoDngMosaicInfo::nextSafeDownScale(KorvoDngPoint scale, const KorvoDngPoint& step) const {
    // Steps before it tests, so a scale that is already safe moves on. With a 2 x 2 Bayer pattern
    // and a step of 1 x 1, starting from 0 x 0 passes over 1 x 1 and ends at 2 x 2; the next call
    // gives 3 x 3.
    do {
        scale = {scale.v + step.v, scale.h + step.h};
    } while (!isSafeDownScale(scale));
    return scale;
}

KorvoDngPoint KorvoDngMosaicInfo::getDownScale(uint32_t minSize, uint32_t prefSize, double cropFactor) const {
    if (prefSize == 0 || !hasPattern()) return kFullSize;
    const uint32_t smallest = roundToUint32(minSize / cropFactor);
    // The wanted size is never below the smallest allowed one. It is signed and 64 bits wide so
    // that the difference in `miss` can go below 0 before its absolute value is taken.
    const int64_t target = std::max(roundToUint32(prefSize / cropFactor), smallest);
    const auto miss = [&](const KorvoDngPoint& scale) {
        return std::abs(getSizeForDownScale(scale) - target);
    };

    const KorvoDngPoint step = squareCell(mAspectRatio);
    KorvoDngPoint best = kFullSize;
    KorvoDngPoint next = nextSafeDownScale({}, step);
    // The size shrinks as the scale grows, so the search can stop at the first scale that misses
    // by more. For a longer side of 4000 and a target of 1500, scales 1 to 4 give 4000, 2000, 1333
    // and 1000; the misses are 2500, 500, 167 and 500, so 3 wins. On a tie the larger scale is
    // taken. If even the first safe scale is too small or over the limit, full size remains.
    while (validSizeDownScale(next, smallest) && miss(next) <= miss(best)) {
        best = next;
        next = nextSafeDownScale(next, step);
    }
    return best;
}

uint32_t KorvoDngMosaicInfo::getSizeForDownScale(const KorvoDngPoint& scale) const {
    const KorvoDngPoint size = scaledDown(mCroppedSize, scale);
    return static_cast<uint32_t>(std::max(size.v, size.h));
}

bool KorvoDngMosaicInfo::validSizeDownScale(const KorvoDngPoint& scale, uint32_t minSize) const {
    return isWithinLimit(scale) && getSizeForDownScale(scale) >= minSize;
}

KorvoDngPoint KorvoDngMosaicInfo::getFullScale() const {
    if (mCFALayout == kLayoutStaggeredA || mCFALayout == kLayoutStaggeredB) return {2, 1};
    if (mCFALayout == kLayoutStaggeredC || mCFALayout == kLayoutStaggeredD) return {1, 2};
    return {1, 1};
}

KorvoDngPoint KorvoDngMosaicInfo::getDstSize(const KorvoDngPoint& scale) const {
    // A scale beyond the limit answers 0 x 0. At full size a staggered layout can double one side:
    // 3000 x 4000 in layout 2 becomes 6000 x 4000.
    if (scale != kFullSize) return isWithinLimit(scale) ? scaledDown(mSrcSize, scale) : KorvoDngPoint{};
    const KorvoDngPoint factor = getFullScale();
    return {saturateToInt32(int64_t{mSrcSize.v} * factor.v), saturateToInt32(int64_t{mSrcSize.h} * factor.h)};
}

void KorvoDngMosaicInfo::interpolate(const StageContext& context, const KorvoDngImage& src,
                                     KorvoDngImage& dst, const KorvoDngPoint& downScale, uint32_t srcPlane,
                                     KorvoDngMatrix* scaleTransforms) const {
    // A plane whose colour is nowhere in the pattern would have no samples to interpolate from.
    if (!hasEveryColor({0, 0, mPatternSize.v, mPatternSize.h}))
        ThrowBadFormat("KorvoDngMosaicInfo::interpolate");
    if (downScale == kFullSize) return interpolateGeneric(context, src, dst);

    // The array needs room for dst.planes matrices. The full-size path has already returned, so it
    // leaves them untouched and does not use `srcPlane`.
    if (scaleTransforms)
        std::fill_n(scaleTransforms, dst.planes, KorvoDngMatrix3x3(1.0 / downScale.v, 1.0 / downScale.h, 1));
    interpolateFast(src, dst, downScale, srcPlane);
}

void KorvoDngMosaicInfo::interpolateGeneric(const StageContext& context, const KorvoDngImage& src,
                                            KorvoDngImage& dst) const {
    // The kernels are too large for the stack of an app's thread.
    std::make_unique<KorvoDngBilinearInterpolator>(*this, src.view.rowStep, src.view.colStep)
        ->interpolate(context, src, dst);
}

void KorvoDngMosaicInfo::interpolateFast(const KorvoDngImage& src, KorvoDngImage& dst,
                                         const KorvoDngPoint& downScale, uint32_t srcPlane) const {
    // The interpolator keeps a reference to this object, which is fine for a temporary that ends
    // with the statement.
    KorvoDngFastInterpolator(*this, downScale, srcPlane).interpolate(src, dst);
}

}  // namespace korvo::dng
