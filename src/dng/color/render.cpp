/*
 * Renders linear camera samples to 8-bit output pixels, a row at a time through float buffers.
 * Matrices, maps and tables are prepared once, before the quadrants run, because the threads share
 * them without locking. A row is first brought to three working-space channels, then corrected and
 * toned there, and at last taken to the output space and its gamma. A correction without a map is
 * passed over, which is how monochrome images and missing profiles skip the colour steps.
 */
#include "dng/color/render.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dng/base/safe_math.h"
#include "dng/color/camera_profile.h"
#include "dng/color/color_spec.h"
#include "dng/color/curves.h"
#include "dng/color/kernels.h"
#include "dng/container/negative.h"
#include "dng/pipeline/quadrants.h"

namespace korvo::dng {
namespace {

constexpr uint32_t kRgb = 3;
constexpr double kShadows = 5;  // the black point, in thousandths of white
// Keeps the black point below white, so the exposure ramp never shrinks to nothing.
constexpr double kMaxBlackOverWhite = 0.99;
constexpr KorvoDngXYCoord kD55 = {0.3324, 0.3474};  // the white of a file that names none

KorvoDngXYCoord sceneWhite(const KorvoDngNegative& negative, const KorvoDngColorSpec& spec) {
    // A neutral recorded by the camera goes first, and needs the spec to turn it into a
    // chromaticity. A stored white point comes next, and the fixed one last.
    if (!negative.mCameraNeutral.isEmpty()) return spec.doNeutralToXY(negative.mCameraNeutral);
    return negative.getCameraWhiteXY().isValid() ? negative.getCameraWhiteXY() : kD55;
}

// The row step is 0 because the callers here convert a single row at a time.
AreaSteps packed(uint32_t planes) { return {0, static_cast<int32_t>(planes), 1}; }

void readRow(const KorvoDngImage& image, KorvoDngPoint start, uint32_t count, float* samples) {
    if (image.pixelType == kTypeFloat) {
        const float* row = image.view.at<float>(start.v, start.h);
        // Float samples can lie outside 0..1 and are clipped here; 16-bit ones cannot after
        // scaling.
        std::transform(row, row + size_t{count} * image.planes, samples, clipToUnit<float>);
    } else {
        DoCopyArea16_R32(image.view.at<uint16_t>(start.v, start.h), samples, {1, count, image.planes},
                         packed(image.planes), packed(image.planes), UINT16_MAX);
    }
}

}  // namespace

KorvoDngRender::KorvoDngRender(const KorvoDngNegative& negative, const KorvoDngCameraProfile* profile)
    : negative_(negative),
      profile_(profile),
      workingSpace_(KorvoDngSpace_ProPhoto::GET()),
      outputSpace_(KorvoDngSpace_sRGB::GET()) {}

std::unique_ptr<KorvoDngImage> KorvoDngRender::doRender(const KorvoDngImage& source,
                                                        const CancelFlags& cancel) {
    // Has to come before runQuadrants: it fills the members that the tasks read, and refuses
    // unsuitable images before any output is allocated.
    prepareRender(source);
    auto destination =
        makeDngImage(boundsOfSize(source.bounds.height(), source.bounds.width()), kRgb, kTypeByte);
    const auto renderTask = [&](const KorvoDngRect& quadrant) {
        performRender(source, *destination, quadrant, cancel);
    };
    runQuadrants(source.bounds, renderTask);
    return destination;
}

void KorvoDngRender::prepareRender(const KorvoDngImage& source) {
    // Two planes are refused even if the negative has two channels.
    const bool planesFit =
        source.planes == 1 || (source.planes >= kRgb && source.planes == negative_.mColorChannels);
    if (!planesFit || (source.pixelType != kTypeShort && source.pixelType != kTypeFloat)) {
        ThrowBadFormat("KorvoDngRender::prepareRender");
    }
    if (negative_.mColorChannels != 1) prepareColor();
    prepareTone();
    // The right-hand matrix acts first: working space to the connection space, then on to the
    // output space.
    workingToOutput_ = outputSpace_.mMatrixFromPCS * workingSpace_.mMatrixToPCS;
    gammaTable_.initialize(outputSpace_.getGammaFunction());

    uint32_t rowBytes;
    // Just the check matters, not the product. At 12 bytes a pixel, widths up to 357913941 pass,
    // which also keeps the 32-bit count * kRgb in toOutputSpace from wrapping.
    if (!SafeUint32Mult(source.bounds.width(), kRgb * sizeof(float), &rowBytes)) {
        ThrowOverflow("Arithmetic overflow computing buffer size.");
    }
}

void KorvoDngRender::prepareColor() {
    KorvoDngColorSpec spec(negative_, profile_);
    // The white is set before the camera white and the matrix are taken from the spec, so that
    // both belong to this scene.
    spec.setWhiteXY(sceneWhite(negative_, spec));
    cameraWhite_ = spec.getCameraWhite();
    cameraToWorking_ = workingSpace_.mMatrixFromPCS * spec.getCameraToPCS();
    if (!profile_) return;

    hueSatMap_.map = profile_->getHueSatMapForWhite(spec.getWhiteXY());
    // An unusable table leaves the map null, since doBaselineHueSatMap accepts usable maps only.
    if (profile_->mLookTable.isUsable())
        lookTable_.map = std::make_unique<KorvoDngHueSatMap>(profile_->mLookTable);
    buildHueSatMapEncodingTable(profile_->mHueSatMapEncoding, hueSatMap_.encode, hueSatMap_.decode, false);
    buildHueSatMapEncodingTable(profile_->mLookTableEncoding, lookTable_.encode, lookTable_.decode, false);
}

// A positive exposure lowers the ramp's white; a negative one darkens through the tone table.
void KorvoDngRender::prepareTone() {
    const double gain = negative_.mStage3Gain;
    // Exposure is in stops, and the gain is taken off it: a gain of 2 subtracts one stop.
    const double exposure = negative_.getTotalBaselineExposure(profile_) - std::log(gain) / std::numbers::ln2;
    // One stop up puts white at 0.5; an exposure of zero or less leaves it at 1.
    const double white = 1 / std::exp2(std::max(exposure, 0.0));
    // With a shadow scale and gain of 1, black is 0.005. At eight stops white is about 0.0039, so
    // the cap takes over and black becomes about 0.00387.
    const double black =
        std::min(kShadows * negative_.mShadowScale.getReal64() * gain * 0.001, white * kMaxBlackOverWhite);
    exposureTable_.initialize(KorvoDngFunctionExposureRamp(white, black, black));
    toneTable_.initialize(
        KorvoDng1dConcatenate(KorvoDngFunctionExposureTone(exposure), KorvoDngToneCurveArc3Default::GET()));
}

void KorvoDngRender::performRender(const KorvoDngImage& source, KorvoDngImage& destination,
                                   const KorvoDngRect& area, const CancelFlags& cancel) const {
    if (area.isEmpty()) return;
    const uint32_t count = area.width();
    // The buffers are local to the call, so quadrants running at the same time do not share them.
    std::vector<float> camera(size_t{count} * source.planes);
    std::vector<float> pixels(size_t{count} * kRgb);
    for (int32_t row = area.top; row < area.bottom && !cancel.isSet(); ++row) {
        readRow(source, {row, area.left}, count, camera.data());
        toWorkingSpace(camera.data(), source.planes, pixels.data(), count);
        toOutputSpace(pixels.data(), count);
        DoCopyAreaR32_8(pixels.data(), destination.view.at<uint8_t>(row, area.left), {1, count, kRgb},
                        packed(kRgb), packed(kRgb), UINT8_MAX);
    }
}

void KorvoDngRender::toWorkingSpace(const float* camera, uint32_t planes, float* pixels,
                                    uint32_t count) const {
    if (planes == 1) {
        // Gray needs no matrix: the sample is repeated in the three channels, and the later steps
        // treat it like colour.
        for (size_t i = 0; i < count; ++i) std::fill_n(pixels + i * kRgb, kRgb, camera[i]);
    } else {
        (planes == kRgb ? DoBaselineABCtoRGB : DoBaselineABCDtoRGB)(camera, pixels, count, cameraWhite_,
                                                                    cameraToWorking_);
    }
}

void KorvoDngRender::toOutputSpace(float* pixels, uint32_t count) const {
    // The order matters: the maps and the tone curve expect working-space colour, and the matrix
    // needs linear values, so gamma comes last.
    hueSatMap_.apply(pixels, count);
    DoBaseline1DTable(pixels, pixels, count * kRgb, exposureTable_);
    lookTable_.apply(pixels, count);
    DoBaselineRGBTone(pixels, pixels, count, toneTable_);
    DoBaselineRGBtoRGB(pixels, pixels, count, workingToOutput_);
    DoBaseline1DTable(pixels, pixels, count * kRgb, gammaTable_);
}

void KorvoDngRender::Correction::apply(float* pixels, uint32_t count) const {
    if (map) doBaselineHueSatMap(pixels, pixels, count, *map, encode.get(), decode.get(), kRgb);
}

}  // namespace korvo::dng
