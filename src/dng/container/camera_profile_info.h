// The tags of one camera profile, as found in IFD0 or in an extra profile.
#pragma once

#include <cstdint>
#include <string>

#include "dng/base/matrix.h"
#include "dng/base/rational.h"
#include "dng/container/directory.h"

namespace korvo::dng {

// The maps, the look table and the tone curve stay in the file; their counts are in floats. The divisions of
// a table can be given again after its data, so they need not agree with its count.
struct KorvoDngCameraProfileInfo {
    // Takes the entry, whose value the stream stands at, if it is a sound profile tag.
    bool parseTag(KorvoDngStream& stream, const TagEntry& entry);
    // Reads the extra profile that the stream stands at. A damaged one gives false rather than an error.
    bool parseExtended(KorvoDngStream& stream);

    bool mBigEndian = false;    // the byte order of the data left in the file
    uint32_t mColorPlanes = 0;  // at most kMaxColorPlanes

    uint32_t mCalibrationIlluminant1 = 0;
    uint32_t mCalibrationIlluminant2 = 0;
    KorvoDngMatrix mColorMatrix1;
    KorvoDngMatrix mColorMatrix2;
    KorvoDngMatrix mForwardMatrix1;
    KorvoDngMatrix mForwardMatrix2;
    KorvoDngMatrix mReductionMatrix1;
    KorvoDngMatrix mReductionMatrix2;

    std::string mProfileCalibrationSignature;
    std::string mProfileName;
    std::string mProfileCopyright;
    uint32_t mProfileEmbedPolicy = 0;

    uint32_t mHueSatMapHues = 0;
    uint32_t mHueSatMapSats = 0;
    uint32_t mHueSatMapVals = 0;
    uint64_t mHueSatMapData1Offset = 0;
    uint32_t mHueSatMapData1Count = 0;
    uint64_t mHueSatMapData2Offset = 0;
    uint32_t mHueSatMapData2Count = 0;
    uint32_t mHueSatMapEncoding = 0;

    uint32_t mLookTableHues = 0;
    uint32_t mLookTableSats = 0;
    uint32_t mLookTableVals = 0;
    uint64_t mLookTableDataOffset = 0;
    uint32_t mLookTableDataCount = 0;
    uint32_t mLookTableEncoding = 0;

    KorvoDngSrational mBaselineExposureOffset = {0, 100};
    uint32_t mDefaultBlackRender = 0;
    uint64_t mToneCurveOffset = 0;
    uint32_t mToneCurveCount = 0;
    std::string mUniqueCameraModel;
};

}  // namespace korvo::dng
