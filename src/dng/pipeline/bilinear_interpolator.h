// Demosaicing at full size.
#pragma once

#include <array>
#include <cstdint>

#include "dng/pipeline/bilinear_pattern.h"

namespace korvo::dng {

// A stretch of one row and plane of the output.
struct BilinearRow {
    const KorvoDngPixelBuffer& src;  // at the origin; only its first plane is read
    const KorvoDngPixelBuffer& dst;
    const KorvoDngBilinearPattern& pattern;  // calculated for the steps of `src`
    KorvoDngPoint phase;                     // of the output's corner
    int32_t row;
    int32_t left;
    int32_t right;
    uint32_t plane;
};

void DoBilinearRow16(const BilinearRow& job);
void DoBilinearRow32(const BilinearRow& job);

class KorvoDngBilinearInterpolator {
public:
    // For source images with these steps.
    KorvoDngBilinearInterpolator(const KorvoDngMosaicInfo& mosaic, int32_t rowStep, int32_t colStep);

    // All of `dst`, on four threads. A cancel leaves rows unwritten.
    void interpolate(const StageContext& context, const KorvoDngImage& src, KorvoDngImage& dst) const;
    void interpolate(const StageContext& context, const KorvoDngImage& src, KorvoDngImage& dst,
                     const KorvoDngRect& area) const;

private:
    std::array<KorvoDngBilinearPattern, kMaxSamplesPerPixel> patterns_;
};

}  // namespace korvo::dng
