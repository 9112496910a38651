/*
 * Fills the negative from parsed tags and keeps its colour values scaled and rounded. takeTags
 * copies geometry and exposure, and passes balance and calibration through the setters. It also
 * stores the channel count and colorimetric reference that takeWhiteBalance reads, so it has to
 * run first.
 */
#include "dng/container/negative.h"

#include "dng/base/rounding.h"
#include "dng/container/ifd.h"
#include "dng/container/shared.h"

namespace korvo::dng {
namespace {

// Values are kept at the precision with which a DNG file stores them.
constexpr uint32_t kBalancePrecision = 1000000;
constexpr uint32_t kMatrixPrecision = 10000;

// `vector` in units of `unit`, or no vector if the unit is not positive.
KorvoDngVector normalized(const KorvoDngVector& vector, double unit) {
    // Written as a negation so that NaN is turned away along with zero and negative units.
    if (!(unit > 0)) return {};
    // A neutral of {1, 2, 1.5} has the unit 2 and becomes {0.5, 1, 0.75}.
    KorvoDngVector result = (1 / unit) * vector;
    result.doRound(kBalancePrecision);
    return result;
}

KorvoDngMatrix rounded(KorvoDngMatrix matrix) {
    matrix.doRound(kMatrixPrecision);
    return matrix;
}

double roundedCoordinate(double value) {
    // For example, 0.3456789 becomes 345679 millionths, which is 0.345679.
    return roundToInt32(value * kBalancePrecision) / static_cast<double>(kBalancePrecision);
}

}  // namespace

void KorvoDngNegative::takeTags(const KorvoDngShared& shared, const KorvoDngIFD& mainIfd) {
    mDefaultCropSizeH = mainIfd.mDefaultCropSize.h;
    mDefaultCropSizeV = mainIfd.mDefaultCropSize.v;
    mDefaultCropOriginH = mainIfd.mDefaultCropOrigin.h;
    mDefaultCropOriginV = mainIfd.mDefaultCropOrigin.v;
    mDefaultScaleH = mainIfd.mDefaultScale.h;
    mDefaultScaleV = mainIfd.mDefaultScale.v;

    mBaselineExposure = shared.mBaselineExposure;
    setShadowScale(shared.mShadowScale);

    mColorimetricReference = shared.mColorimetricReference;
    mColorChannels = shared.colorPlanes();
    setAnalogBalance(shared.mAnalogBalance);
    setCameraCalibration1(shared.mCameraCalibration1);
    setCameraCalibration2(shared.mCameraCalibration2);
    // Tests the members, so both calibrations must be set by now. The signature is taken only if
    // there is a matrix for it to describe.
    if (!mCameraCalibration1.isEmpty() || !mCameraCalibration2.isEmpty()) {
        mCameraCalibrationSignature = shared.mCameraCalibrationSignature;
    }
}

void KorvoDngNegative::takeWhiteBalance(const KorvoDngShared& shared) {
    // A single channel has no colour balance to set.
    if (mColorChannels == 1) return;
    if (mColorimetricReference == kOutputReferred) {
        // Output-referred data takes the white of the profile connection space, whatever the
        // as-shot tags say.
        mCameraNeutral.clear();
        setCameraWhiteXY(PCStoXY());
        return;
    }
    if (shared.mAsShotNeutral.count() == mColorChannels) setCameraNeutral(shared.mAsShotNeutral);
    // Checks the stored result, not the tag: a neutral with the right count is still dropped if
    // its largest entry is not positive, and then the white point is used.
    if (mCameraNeutral.isEmpty()) setCameraWhiteXY(shared.mAsShotWhiteXY);
}

void KorvoDngNegative::setShadowScale(const KorvoDngUrational& scale) {
    if (scale.getReal64() > 0 && scale.getReal64() <= 1) mShadowScale = scale;
}

void KorvoDngNegative::setAnalogBalance(const KorvoDngVector& balance) {
    mAnalogBalance = normalized(balance, balance.getMinEntry());
}

double KorvoDngNegative::getAnalogBalance(uint32_t channel) const {
    // A channel without an entry gets the factor 1, which changes nothing.
    return channel < mAnalogBalance.count() ? mAnalogBalance[channel] : 1.0;
}

void KorvoDngNegative::setCameraCalibration1(const KorvoDngMatrix& calibration) {
    mCameraCalibration1 = rounded(calibration);
}

void KorvoDngNegative::setCameraCalibration2(const KorvoDngMatrix& calibration) {
    mCameraCalibration2 = rounded(calibration);
}

void KorvoDngNegative::setCameraNeutral(const KorvoDngVector& neutral) {
    mCameraNeutral = normalized(neutral, neutral.getMaxEntry());
}

KorvoDngUrational KorvoDngNegative::getCameraNeutralR(uint32_t channel) const {
    // Unlike the analog balance, a missing channel yields 0 here.
    return KorvoDngUrational::nearest(channel < mCameraNeutral.count() ? mCameraNeutral[channel] : 0,
                                      kBalancePrecision);
}

void KorvoDngNegative::setCameraWhiteXY(const KorvoDngXYCoord& white) {
    // An invalid white point resets the member to its default instead of keeping the previous one.
    mCameraWhiteXY = white.isValid() ? KorvoDngXYCoord{roundedCoordinate(white.x), roundedCoordinate(white.y)}
                                     : KorvoDngXYCoord{};
}

void KorvoDngNegative::getCameraWhiteXY(KorvoDngUrational& x, KorvoDngUrational& y) const {
    x.setReal64(mCameraWhiteXY.x, kBalancePrecision);
    y.setReal64(mCameraWhiteXY.y, kBalancePrecision);
}

}  // namespace korvo::dng
