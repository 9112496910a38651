// Noise reduction, of finished pictures and of raw images.
#pragma once

#include <cstdint>
#include <span>

#include "dng/base/cancel.h"
#include "dng/pipeline/image.h"
#include "dng/pipeline/mosaic_info.h"

namespace korvo::dng {

class KorvoDngNoiseReduction {
public:
    explicit KorvoDngNoiseReduction(int passes) : mPasses(passes) {}
    explicit KorvoDngNoiseReduction(const KorvoDngMosaicInfo& mosaic) : mMosaic(mosaic) {}

    // Removes spikes from luma and chroma, then smooths the chroma mPasses times. `dst` may be `src`, and is
    // left alone after a cancel. An area gives only the size: rows are packed and start at the first byte.
    // These two take RGBA8888.
    void doNoiseReductionBiLateralFilter(const CancelFlags& cancel, const uint8_t* src, uint8_t* dst,
                                         int width, int height) const;
    void doNoiseReductionBiLateralFilter(const CancelFlags& cancel, const uint8_t* src, uint8_t* dst,
                                         const KorvoDngRect& area) const;
    // These two take three planes of 8 bits.
    void doNoiseReductionBiLateralFilter(const CancelFlags& cancel, const KorvoDngImage& src,
                                         KorvoDngImage& dst) const;
    void doNoiseReductionBiLateralFilter(const CancelFlags& cancel, const KorvoDngImage& src,
                                         KorvoDngImage& dst, const KorvoDngRect& area) const;

    // For one 16-bit plane at the origin, in a 2 x 2 pattern with one colour wherever row + column is odd.
    void doNoiseReduction(KorvoDngImage& image) const;
    void doNoiseReduction(const KorvoDngImage& src, KorvoDngImage& dst) const;
    void doNoiseReduction(const KorvoDngImage& src, KorvoDngImage& dst, const KorvoDngRect& area) const;

    // Gathers and counts the other samples of a pixel's colour in the square of side `window` around it.
    static int getNeighborPixels(const uint16_t* src, uint16_t* out, int row, int col, int height, int width,
                                 int window);

    enum class RawMethod {
        WeightedMean,     // of the neighbours that are alike
        ClampToNeighbors  // limits a sample to the range of its neighbours, widened by the offsets
    };

    int mPasses = 0;
    KorvoDngMosaicInfo mMosaic;
    RawMethod mRawMethod = RawMethod::ClampToNeighbors;
    float mUpperOffset = 0;  // on the scale 0..1
    float mLowerOffset = 0;

private:
    template <typename ToPlanes, typename FromPlanes>
    void filterAsPlanes(const CancelFlags& cancel, const KorvoDngRect& area, ToPlanes toPlanes,
                        FromPlanes fromPlanes) const;
    float clampToNeighbors(float sample, std::span<uint16_t> neighbors) const;
};

}  // namespace korvo::dng
