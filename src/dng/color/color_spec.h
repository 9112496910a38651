// White balance: from a camera's calibration and a scene's white to the matrix that develops its colours.
#pragma once

#include "dng/base/matrix.h"
#include "dng/base/pcs.h"

namespace korvo::dng {

class KorvoDngCameraProfile;
struct KorvoDngNegative;

// A singular matrix on the way raises the matrix-math error.
class KorvoDngColorSpec {
public:
    // Unless the camera is monochrome, a missing or invalid profile is the bad-format error.
    KorvoDngColorSpec(const KorvoDngNegative& negative, const KorvoDngCameraProfile* profile);

    // The colour matrix for a white, and the other matrices for it where they are asked for.
    KorvoDngMatrix findXYZtoCamera(const KorvoDngXYCoord& white, KorvoDngMatrix* forward = nullptr,
                                   KorvoDngMatrix* reduction = nullptr,
                                   KorvoDngMatrix* calibration = nullptr) const;

    // The white to which the camera responds with `neutral`.
    KorvoDngXYCoord doNeutralToXY(const KorvoDngVector& neutral) const;

    // Settles what the getters answer.
    void setWhiteXY(const KorvoDngXYCoord& white);

    const KorvoDngXYCoord& getWhiteXY() const { return mWhiteXY; }
    const KorvoDngVector& getCameraWhite() const { return mCameraWhite; }  // the largest entry is 1
    const KorvoDngMatrix& getCameraToPCS() const { return mCameraToPCS; }
    const KorvoDngMatrix& getPCStoCamera() const { return mPCStoCamera; }

private:
    // The camera under one calibration illuminant.
    struct Illuminant {
        double temperature = 0;
        KorvoDngMatrix colorMatrix;  // with the analog balance and the calibration applied
        KorvoDngMatrix forwardMatrix;
        KorvoDngMatrix reductionMatrix;
        KorvoDngMatrix cameraCalibration;
    };

    Illuminant calibrated(Illuminant illuminant, bool calibrationApplies) const;

    uint32_t mChannels;
    Illuminant mLower, mHigher;  // by temperature; equal when the profile has only one
    KorvoDngMatrix mAnalogBalance;

    KorvoDngXYCoord mWhiteXY;
    KorvoDngVector mCameraWhite;
    KorvoDngMatrix mCameraToPCS;
    KorvoDngMatrix mPCStoCamera;
};

}  // namespace korvo::dng
