// How a camera's colour relates to CIE XYZ, under one or two calibration illuminants (DNG 1.4, chapter 6).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dng/base/geometry.h"
#include "dng/base/matrix.h"
#include "dng/base/pcs.h"
#include "dng/base/rational.h"
#include "dng/color/hue_sat_map.h"
#include "dng/metadata/records.h"

namespace korvo::dng {

struct KorvoDngCameraProfileInfo;
class KorvoDngStream;

class KorvoDngCameraProfile {
public:
    // Takes the tags, and reads the tables and the curve that they point to.
    void parse(KorvoDngStream& stream, const KorvoDngCameraProfileInfo& info);

    // Each rounds the matrix to four decimals; a colour matrix is normalised first.
    void setColorMatrix1(const KorvoDngMatrix& matrix) { setColorMatrix(mColorMatrix1, matrix); }
    void setColorMatrix2(const KorvoDngMatrix& matrix) { setColorMatrix(mColorMatrix2, matrix); }
    void setForwardMatrix1(const KorvoDngMatrix& matrix) { setRounded(mForwardMatrix1, matrix); }
    void setForwardMatrix2(const KorvoDngMatrix& matrix) { setRounded(mForwardMatrix2, matrix); }
    void setReductionMatrix1(const KorvoDngMatrix& matrix) { setRounded(mReductionMatrix1, matrix); }
    void setReductionMatrix2(const KorvoDngMatrix& matrix) { setRounded(mReductionMatrix2, matrix); }

    bool hasColorMatrix1() const { return mColorMatrix1.cols() == 3 && mColorMatrix1.rows() > 1; }
    bool hasColorMatrix2() const { return mColorMatrix2.hasShape(mColorMatrix1.rows(), 3); }

    // Whether the matrices fit a camera with that many channels, and can be inverted.
    bool isValid(uint32_t channels) const;

    // The blend of the two maps that suits a scene's white; null when the profile has no map.
    std::unique_ptr<KorvoDngHueSatMap> getHueSatMapForWhite(const KorvoDngXYCoord& white) const;

    // Scales the camera's largest response to the PCS white to 1, unless it is nearly that, and rounds.
    static void normalizeColorMatrix(KorvoDngMatrix& matrix);
    // Scales the rows so that the camera's neutral is exactly the PCS white.
    static void normalizeForwardMatrix(KorvoDngMatrix& matrix);
    // Whether it is nearly that already, or empty.
    static bool validForwardMatrix(const KorvoDngMatrix& matrix);
    // Kelvin of an EXIF LightSource code; 0 for one without a temperature.
    static double convertIlluminantToTemperature(uint32_t illuminant);
    // With `skipSat0` the file leaves out the entries of saturation 0.
    static void readHueSatMap(KorvoDngStream& stream, KorvoDngHueSatMap& map, uint32_t hues, uint32_t sats,
                              uint32_t vals, bool skipSat0);

    // A matrix or a map that the file leaves out is empty.
    KorvoDngMatrix mColorMatrix1, mColorMatrix2;          // XYZ to camera
    KorvoDngMatrix mForwardMatrix1, mForwardMatrix2;      // white-balanced camera to XYZ D50
    KorvoDngMatrix mReductionMatrix1, mReductionMatrix2;  // four channels to three
    KorvoDngHueSatMap mHueSatDeltas1, mHueSatDeltas2;
    KorvoDngHueSatMap mLookTable;
    std::vector<KorvoDngPointReal64> mToneCurve = {{0, 0}, {1, 1}};  // v is the output for the input h

    KorvoDngFingerPrint mFingerprint;
    std::string mName;
    std::string mUniqueCameraModel;
    std::string mCopyright;
    std::string mCalibrationSignature;
    uint32_t mEmbedPolicy = 0;

    uint32_t mCalibrationIlluminant1 = 0, mCalibrationIlluminant2 = 0;
    uint32_t mHueSatMapEncoding = 0, mLookTableEncoding = 0;
    uint32_t mDefaultBlackRender = 0;
    KorvoDngSrational mBaselineExposureOffset = {0, 100};

private:
    void setColorMatrix(KorvoDngMatrix& field, KorvoDngMatrix matrix);
    void setRounded(KorvoDngMatrix& field, const KorvoDngMatrix& matrix);
    void takeMatrices(const KorvoDngCameraProfileInfo& info);
    void readTables(KorvoDngStream& stream, const KorvoDngCameraProfileInfo& info);
    void readToneCurve(KorvoDngStream& stream, uint64_t offset, uint32_t floats);
};

}  // namespace korvo::dng
