// The noise reduction of finished pictures.
#include "dng/noise/noise_reduction.h"

#include <korvo/imaging.h>

#include <memory>

#include "dng/noise/bilateral_filter.h"
#include "dng/noise/yuv_planes.h"

namespace korvo::dng {
namespace {

// A sample 20 levels away from its median stays, and one 21 away is replaced.
constexpr int kSpikeThreshold = 20;
constexpr double kSigmaRange = 16;  // in levels
// 4:2:0 chroma has half the resolution each way, so this spans 64 pixels of the picture.
constexpr double kSigmaSpace = 32;  // in chroma samples

// A view into the shared YUV buffer, which it does not own. Both filters can take the same memory
// as source and destination, since they work on copies.
struct Plane {
    uint8_t* samples;
    int width;
    int height;

    void removeSpikes() const {
        KorvoDngBilateralFilter::removeSpike(samples, width, height, ArrayType::Uint8, samples,
                                             kSpikeThreshold);
    }
    void smooth() const {
        KorvoDngBilateralFilter::bilateralFilter(samples, width, height, ArrayType::Uint8, samples,
                                                 kSigmaRange, kSigmaSpace);
    }
};

// Answers false if it was cancelled.
bool filterPlanes(const CancelFlags& cancel, uint8_t* yuv, const YuvLayout& layout, int passes) {
    const Plane luma = {yuv, layout.width, layout.height};
    const Plane first = {yuv + layout.chromaOffset(0), layout.chromaWidth, layout.chromaHeight};
    const Plane second = {yuv + layout.chromaOffset(1), layout.chromaWidth, layout.chromaHeight};
    // Spikes go first, since smoothing would otherwise spread them into the means around them.
    // Luma gets no more than this, so its detail is not blurred.
    for (const Plane& plane : {luma, first, second}) {
        if (cancel.isSet()) return false;
        plane.removeSpikes();
    }
    // Each pass smooths the result of the one before, and with no passes only spikes are removed.
    // A cancellation is noticed between planes, not inside a filter.
    for (int pass = 0; pass < passes; ++pass) {
        for (const Plane& plane : {first, second}) {
            if (cancel.isSet()) return false;
            plane.smooth();
        }
    }
    // Catches a cancellation that came during the last filter, so that its result is not written
    // out.
    return !cancel.isSet();
}

}  // namespace

// The source is converted completely before the destination is written, so both may be the same
// pixels. After a cancellation, or for an empty area, the destination is left as it was.
template <typename ToPlanes, typename FromPlanes>
void KorvoDngNoiseReduction::filterAsPlanes(const CancelFlags& cancel, const KorvoDngRect& area,
                                            ToPlanes toPlanes, FromPlanes fromPlanes) const {
    if (area.isEmpty()) return;
    const YuvLayout layout(area.size().h, area.size().v);
    // Starts uninitialized, so `toPlanes` has to fill all three planes before the filters read
    // them.
    const auto yuv = std::make_unique_for_overwrite<uint8_t[]>(layout.size());
    toPlanes(yuv.get(), layout.width, layout.height);
    if (filterPlanes(cancel, yuv.get(), layout, mPasses)) fromPlanes(yuv.get(), layout.width, layout.height);
}

void KorvoDngNoiseReduction::doNoiseReductionBiLateralFilter(const CancelFlags& cancel, const uint8_t* src,
                                                             uint8_t* dst, int width, int height) const {
    // The rectangle's order is top, left, bottom, right.
    doNoiseReductionBiLateralFilter(cancel, src, dst, {0, 0, height, width});
}

// Only the size of `area` reaches the converters. Both pointers are passed on as they are,
// whatever its position.
void KorvoDngNoiseReduction::doNoiseReductionBiLateralFilter(const CancelFlags& cancel, const uint8_t* src,
                                                             uint8_t* dst, const KorvoDngRect& area) const {
    filterAsPlanes(
        cancel, area,
        [=](uint8_t* yuv, int width, int height) { rgba8888_to_yuv420(width, height, src, yuv); },
        [=](const uint8_t* yuv, int width, int height) { fullRangeYuv420ToRgba(dst, yuv, width, height); });
}

void KorvoDngNoiseReduction::doNoiseReductionBiLateralFilter(const CancelFlags& cancel,
                                                             const KorvoDngImage& src,
                                                             KorvoDngImage& dst) const {
    doNoiseReductionBiLateralFilter(cancel, src, dst, src.bounds);
}

void KorvoDngNoiseReduction::doNoiseReductionBiLateralFilter(const CancelFlags& cancel,
                                                             const KorvoDngImage& src, KorvoDngImage& dst,
                                                             const KorvoDngRect& area) const {
    filterAsPlanes(
        cancel, area,
        [&](uint8_t* yuv, int width, int height) { Bitmap2Yuv420p(yuv, src.view.data, width, height); },
        [&](const uint8_t* yuv, int width, int height) {
            Yuv420p2Bitmap(dst.view.data, yuv, width, height);
        });
}

}  // namespace korvo::dng
