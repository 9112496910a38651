#include "dng/color/color_spec.h"

#include <algorithm>
#include <cmath>

#include "dng/color/camera_profile.h"
#include "dng/color/chromaticity.h"
#include "dng/container/negative.h"

namespace korvo::dng {
namespace {

constexpr double kSingleIlluminantKelvin = 5000;
constexpr double kLeastCameraWhite = 0.001;

// A matrix that only one illuminant has serves for both.
KorvoDngMatrix blend(double weight, const KorvoDngMatrix& first, const KorvoDngMatrix& second) {
    if (first.isEmpty() || second.isEmpty()) return first.isEmpty() ? second : first;
    if (weight >= 1 || weight <= 0) return weight >= 1 ? first : second;
    return weight * first + (1 - weight) * second;
}

}  // namespace

KorvoDngColorSpec::KorvoDngColorSpec(const KorvoDngNegative& negative, const KorvoDngCameraProfile* profile)
    : mChannels(negative.mColorChannels) {
    if (mChannels < 2) return;
    if (!profile || !profile->isValid(mChannels)) ThrowBadFormat("KorvoDngColorSpec");

    mAnalogBalance.setIdentity(mChannels);
    for (uint32_t i = 0; i < mChannels; ++i) mAnalogBalance[i][i] = negative.getAnalogBalance(i);

    const double kelvin1 =
        KorvoDngCameraProfile::convertIlluminantToTemperature(profile->mCalibrationIlluminant1);
    const double kelvin2 =
        KorvoDngCameraProfile::convertIlluminantToTemperature(profile->mCalibrationIlluminant2);
    const bool calibrationApplies = negative.mCameraCalibrationSignature == profile->mCalibrationSignature;
    mLower = calibrated({kelvin1, profile->mColorMatrix1, profile->mForwardMatrix1,
                         profile->mReductionMatrix1, negative.mCameraCalibration1},
                        calibrationApplies);
    if (profile->hasColorMatrix2() && kelvin1 > 0 && kelvin2 > 0 && kelvin1 != kelvin2) {
        mHigher = calibrated({kelvin2, profile->mColorMatrix2, profile->mForwardMatrix2,
                              profile->mReductionMatrix2, negative.mCameraCalibration2},
                             calibrationApplies);
        if (kelvin1 > kelvin2) std::swap(mLower, mHigher);
    } else {
        mLower.temperature = kSingleIlluminantKelvin;
        mHigher = mLower;
    }
}

KorvoDngColorSpec::Illuminant KorvoDngColorSpec::calibrated(Illuminant illuminant,
                                                            bool calibrationApplies) const {
    if (!calibrationApplies || !illuminant.cameraCalibration.hasShape(mChannels, mChannels)) {
        illuminant.cameraCalibration.setIdentity(mChannels);
    }
    KorvoDngCameraProfile::normalizeForwardMatrix(illuminant.forwardMatrix);
    illuminant.colorMatrix = mAnalogBalance * illuminant.cameraCalibration * illuminant.colorMatrix;
    return illuminant;
}

KorvoDngMatrix KorvoDngColorSpec::findXYZtoCamera(const KorvoDngXYCoord& white, KorvoDngMatrix* forward,
                                                  KorvoDngMatrix* reduction,
                                                  KorvoDngMatrix* calibration) const {
    const double weight = weightOfLowerTemperature(white, mLower.temperature, mHigher.temperature);
    if (forward) *forward = blend(weight, mLower.forwardMatrix, mHigher.forwardMatrix);
    if (reduction) *reduction = blend(weight, mLower.reductionMatrix, mHigher.reductionMatrix);
    if (calibration) *calibration = blend(weight, mLower.cameraCalibration, mHigher.cameraCalibration);
    return blend(weight, mLower.colorMatrix, mHigher.colorMatrix);
}

// The matrix depends on the white that it is to find, hence the iteration.
KorvoDngXYCoord KorvoDngColorSpec::doNeutralToXY(const KorvoDngVector& neutral) const {
    constexpr int kMaxPasses = 30;
    constexpr double kSettled = 1e-7;
    KorvoDngXYCoord last = PCStoXY();
    if (mChannels == 1) return last;
    for (int pass = 1;; ++pass) {
        const KorvoDngXYCoord next = XYZtoXY(Invert(findXYZtoCamera(last)) * neutral);
        if (std::abs(next.x - last.x) + std::abs(next.y - last.y) < kSettled) return next;
        // Still moving by now means swinging between two values.
        if (pass == kMaxPasses) return {(next.x + last.x) / 2, (next.y + last.y) / 2};
        last = next;
    }
}

void KorvoDngColorSpec::setWhiteXY(const KorvoDngXYCoord& white) {
    mWhiteXY = white;
    if (mChannels == 1) {
        mCameraWhite.setIdentity(1);
        mCameraToPCS = PCStoXYZ().convertColumnMatrix();
        return;
    }

    KorvoDngMatrix forward, reduction, calibration;
    const KorvoDngMatrix xyzToCamera = findXYZtoCamera(white, &forward, &reduction, &calibration);

    mCameraWhite = xyzToCamera * XYtoXYZ(white);
    const double peak = mCameraWhite.getMaxEntry();
    for (double& entry : mCameraWhite.entries())
        entry = std::max(kLeastCameraWhite, std::min(entry / peak, 1.0));

    mPCStoCamera = xyzToCamera * MapWhiteMatrix(PCStoXY(), white);
    mPCStoCamera.doScale(1 / (mPCStoCamera * PCStoXYZ()).getMaxEntry());

    if (forward.isEmpty()) {
        mCameraToPCS = Invert(mPCStoCamera, reduction);
    } else {
        const KorvoDngMatrix toReference = Invert(mAnalogBalance * calibration);
        mCameraToPCS = forward * Invert((toReference * mCameraWhite).convertDiagonalMatrix()) * toReference;
    }
}

}  // namespace korvo::dng
