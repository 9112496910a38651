// Stage 3: from one colour at each pixel to all of them.
#pragma once

#include <array>
#include <cstdint>

#include "dng/base/matrix.h"
#include "dng/container/ifd.h"
#include "dng/container/negative.h"
#include "dng/pipeline/image.h"
#include "dng/pipeline/stage_context.h"

namespace korvo::dng {

// CFALayout. Layouts 2 and 3 move every other column by half a row, 4 and 5 every other row by half a column,
// and 6 to 9 every other row and column in both directions.
inline constexpr uint32_t kLayoutRectangular = 1;
inline constexpr uint32_t kLayoutStaggeredA = 2;
inline constexpr uint32_t kLayoutStaggeredB = 3;
inline constexpr uint32_t kLayoutStaggeredC = 4;
inline constexpr uint32_t kLayoutStaggeredD = 5;
inline constexpr uint32_t kLayoutStaggeredE = 6;
inline constexpr uint32_t kLayoutStaggeredF = 7;
inline constexpr uint32_t kLayoutStaggeredG = 8;
inline constexpr uint32_t kLayoutStaggeredH = 9;

// The down-scale that keeps every pixel.
inline constexpr KorvoDngPoint kFullSize = {1, 1};

// The colour filter array of a raw image.
struct KorvoDngMosaicInfo {
    // Takes the pattern of a CFA directory, for a camera of `colorPlanes` colours.
    void parse(const KorvoDngIFD& ifd, uint32_t colorPlanes);
    void postParse(const KorvoDngNegative& negative, const KorvoDngImage& stage2);

    bool hasPattern() const { return mPatternSize != KorvoDngPoint{}; }

    // Whether every block of this size holds every plane's colour, wherever it starts.
    bool isSafeDownScale(const KorvoDngPoint& scale) const;
    // The safe down-scale that brings the cropped picture's longer side nearest to `prefSize`.
    // A `prefSize` of 0 asks for kFullSize.
    KorvoDngPoint getDownScale(uint32_t minSize, uint32_t prefSize, double cropFactor) const;
    // The longer side of the cropped picture at a down-scale.
    uint32_t getSizeForDownScale(const KorvoDngPoint& scale) const;
    bool validSizeDownScale(const KorvoDngPoint& scale, uint32_t minSize) const;
    // How many rows and columns of the full-size result one of the source becomes.
    KorvoDngPoint getFullScale() const;
    KorvoDngPoint getDstSize(const KorvoDngPoint& scale) const;

    // Fills `dst`, which has mColorPlanes planes and the pixel type of `src`: 16-bit or float. At kFullSize
    // its size is getDstSize(); otherwise any. `scaleTransforms`, unless null, receives one matrix for each
    // plane of a down-scale.
    void interpolate(const StageContext& context, const KorvoDngImage& src, KorvoDngImage& dst,
                     const KorvoDngPoint& downScale, uint32_t srcPlane,
                     KorvoDngMatrix* scaleTransforms) const;
    void interpolateGeneric(const StageContext& context, const KorvoDngImage& src, KorvoDngImage& dst) const;
    void interpolateFast(const KorvoDngImage& src, KorvoDngImage& dst, const KorvoDngPoint& downScale,
                         uint32_t srcPlane) const;

    // The colour at a position that is not negative.
    uint8_t colorAt(int32_t row, int32_t col) const {
        return mPattern[static_cast<size_t>(row % mPatternSize.v)][static_cast<size_t>(col % mPatternSize.h)];
    }

    KorvoDngPoint mPatternSize;  // at most kMaxCfaPattern each way; 0 x 0 means that there is no mosaic
    CfaPattern mPattern = emptyCfaPattern();
    uint32_t mColorPlanes = 0;  // at most kMaxSamplesPerPixel
    std::array<uint8_t, kMaxSamplesPerPixel> mPlaneColor{};
    uint32_t mCFALayout = kLayoutRectangular;
    uint32_t mBayerGreenSplit = 0;

    KorvoDngPoint mSrcSize;
    KorvoDngPoint mCroppedSize;
    double mAspectRatio = 1;  // a pixel's width over its height

private:
    bool hasEveryColor(const KorvoDngRect& block) const;
    KorvoDngPoint nextSafeDownScale(KorvoDngPoint scale, const KorvoDngPoint& step) const;
};

}  // namespace korvo::dng
