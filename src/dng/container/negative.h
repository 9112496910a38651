// The negative: the crop, colour calibration and white balance that say how to develop the raw samples.
#pragma once

#include <cstdint>
#include <string>

#include "dng/base/matrix.h"
#include "dng/base/pcs.h"
#include "dng/base/rational.h"

namespace korvo::dng {

class KorvoDngCameraProfile;
struct KorvoDngIFD;
struct KorvoDngShared;

struct KorvoDngNegative {
    // Takes everything but the white balance from the file's tags.
    void takeTags(const KorvoDngShared& shared, const KorvoDngIFD& mainIfd);
    // Sets the camera neutral or the white point, whichever the file gives.
    void takeWhiteBalance(const KorvoDngShared& shared);

    // Ignores a scale outside (0, 1].
    void setShadowScale(const KorvoDngUrational& scale);
    // Scales the smallest entry to 1. Unless that is positive, there is no balance.
    void setAnalogBalance(const KorvoDngVector& balance);
    double getAnalogBalance(uint32_t channel) const;
    void setCameraCalibration1(const KorvoDngMatrix& calibration);
    void setCameraCalibration2(const KorvoDngMatrix& calibration);
    // Scales the largest entry to 1. Unless that is positive, there is no neutral.
    void setCameraNeutral(const KorvoDngVector& neutral);
    KorvoDngUrational getCameraNeutralR(uint32_t channel) const;
    void setCameraWhiteXY(const KorvoDngXYCoord& white);
    const KorvoDngXYCoord& getCameraWhiteXY() const { return mCameraWhiteXY; }
    void getCameraWhiteXY(KorvoDngUrational& x, KorvoDngUrational& y) const;
    // In stops: the file's baseline exposure plus the offset of `profile`, which may be null.
    double getTotalBaselineExposure(const KorvoDngCameraProfile* profile) const;

    // Exposure.
    KorvoDngSrational mBaselineExposure = {0, 1};
    double mStage3Gain = 1;  // already applied to the demosaiced image
    KorvoDngUrational mShadowScale;

    // Colour. Empty vectors and matrices stand for tags that the file leaves out.
    uint32_t mColorChannels = 0;  // 1 is monochrome
    uint32_t mColorimetricReference = 0;
    std::string mCameraCalibrationSignature;
    KorvoDngVector mAnalogBalance;
    KorvoDngMatrix mCameraCalibration1;
    KorvoDngMatrix mCameraCalibration2;
    KorvoDngVector mCameraNeutral;
    KorvoDngXYCoord mCameraWhiteXY;

    // Geometry, in pixels of the active area.
    KorvoDngUrational mDefaultCropSizeH;
    KorvoDngUrational mDefaultCropSizeV;
    KorvoDngUrational mDefaultCropOriginH = {0, 1};
    KorvoDngUrational mDefaultCropOriginV = {0, 1};
    KorvoDngUrational mDefaultScaleH = {1, 1};
    KorvoDngUrational mDefaultScaleV = {1, 1};
};

}  // namespace korvo::dng
