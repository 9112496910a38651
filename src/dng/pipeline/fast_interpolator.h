// Demosaicing and scaling down in one pass: each output pixel averages each colour over a cell of the source.
#pragma once

#include <array>
#include <cstdint>

#include "dng/pipeline/mosaic_info.h"

namespace korvo::dng {

class KorvoDngFastInterpolator {
public:
    // `mosaic` has a pattern and outlives the interpolator; `downScale` is safe for it.
    KorvoDngFastInterpolator(const KorvoDngMosaicInfo& mosaic, const KorvoDngPoint& downScale,
                             uint32_t srcPlane);

    // Scales all of `src` to all of `dst`, on four threads.
    void interpolate(const KorvoDngImage& src, KorvoDngImage& dst) const;
    void interpolate(const KorvoDngImage& src, KorvoDngImage& dst, const KorvoDngRect& area) const;

private:
    // Stands for a colour of the pattern that has no plane.
    static constexpr uint8_t kNoPlane = kMaxSamplesPerPixel;

    template <typename Sample>
    void averageCell(const KorvoDngPixelBuffer& src, const KorvoDngRect& cell, Sample* pixel) const;

    const KorvoDngMosaicInfo& mosaic_;
    KorvoDngPoint downScale_;
    CfaPattern planeMap_{};
    uint32_t srcPlane_;
};

}  // namespace korvo::dng
