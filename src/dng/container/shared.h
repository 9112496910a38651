// The tags of IFD0 that concern the whole file rather than one image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dng/base/geometry.h"
#include "dng/base/matrix.h"
#include "dng/base/pcs.h"
#include "dng/base/rational.h"
#include "dng/container/camera_profile_info.h"
#include "dng/container/ifd.h"
#include "dng/metadata/records.h"

namespace korvo::dng {

struct KorvoDngExif;

// DNG versions, one byte for each part.
inline constexpr uint32_t kDngVersion1_0 = 0x01000000;
inline constexpr uint32_t kDngVersion1_3 = 0x01030000;
inline constexpr uint32_t kDngVersion1_4 = 0x01040000;  // the newest that is read

// The ColorimetricReference of data that is already white-balanced to the profile connection space.
inline constexpr uint32_t kOutputReferred = 1;

struct KorvoDngShared {
    // Each takes the entry, whose value the stream stands at, if it is a sound tag of its kind.
    bool parseTag(KorvoDngStream& stream, const TagEntry& entry);
    bool parse_ifd0(KorvoDngStream& stream, const TagEntry& entry);
    bool parse_ifd0_exif(KorvoDngStream& stream, const TagEntry& entry);
    // EXIF values are never taken from the XMP packet, so there is nothing that could fail.
    static bool parse_xmp_to_exif(const uint8_t* /*xmp*/, KorvoDngExif& /*exif*/) { return true; }

    // Repairs and completes the values of a file that has a DNG version.
    void postParse();
    // Raises the unsupported-version error for a file that needs a newer reader.
    bool isValidDNG() const;

    uint32_t colorPlanes() const { return mCameraProfileInfo.mColorPlanes; }

    // Further directories. These offsets count from the TIFF header.
    uint32_t mExifIFDOffset = 0;
    uint32_t mGPSInfoOffset = 0;
    uint32_t mInteroperabilityIFDOffset = 0;
    uint32_t mTag33424IFDOffset = 0;
    uint32_t mTag65024IFDOffset = 0;

    // Blocks that stay in the file.
    uint32_t mXMPCount = 0;
    uint64_t mXMPOffset = 0;
    uint32_t mIPTCLength = 0;
    uint64_t mIPTCOffset = 0;
    uint32_t mMakerNoteCount = 0;
    uint64_t mMakerNoteOffset = 0;
    uint32_t mMakerNoteSafety = 0;

    uint32_t mDNGVersion = 0;
    uint32_t mDNGBackwardVersion = 0;
    std::string mUniqueCameraModel;
    std::string mLocalizedCameraModel;

    // Colour.
    KorvoDngCameraProfileInfo mCameraProfileInfo;
    std::vector<KorvoDngCameraProfileInfo> mExtraCameraProfiles;
    KorvoDngMatrix mCameraCalibration1;
    KorvoDngMatrix mCameraCalibration2;
    std::string mCameraCalibrationSignature;
    KorvoDngVector mAnalogBalance;
    KorvoDngVector mAsShotNeutral;
    KorvoDngXYCoord mAsShotWhiteXY;

    // Exposure and noise.
    KorvoDngSrational mBaselineExposure = {0, 1};
    KorvoDngUrational mBaselineNoise = {1, 1};
    KorvoDngUrational mNoiseReductionApplied;
    KorvoDngUrational mBaselineSharpness = {1, 1};
    KorvoDngUrational mLinearResponseLimit = {1, 1};
    KorvoDngUrational mShadowScale = {1, 1};
    bool mHasBaselineExposure = false;
    bool mHasShadowScale = false;

    // Where the data came from.
    uint32_t mDNGPrivateDataCount = 0;
    uint64_t mDNGPrivateDataOffset = 0;
    KorvoDngFingerPrint mRawImageDigest;
    KorvoDngFingerPrint mNewRawImageDigest;
    KorvoDngFingerPrint mRawDataUniqueID;
    std::string mOriginalRawFileName;
    uint32_t mOriginalRawFileDataCount = 0;
    uint64_t mOriginalRawFileDataOffset = 0;
    KorvoDngFingerPrint mOriginalRawFileDigest;

    // Suggested renderings.
    uint32_t mAsShotICCProfileCount = 0;
    uint64_t mAsShotICCProfileOffset = 0;
    KorvoDngMatrix mAsShotPreProfileMatrix;
    uint32_t mCurrentICCProfileCount = 0;
    uint64_t mCurrentICCProfileOffset = 0;
    KorvoDngMatrix mCurrentPreProfileMatrix;
    uint32_t mColorimetricReference = 0;
    std::string mAsShotProfileName;
    std::vector<double> mNoiseProfileScale;
    std::vector<double> mNoiseProfileOffset;

    // The sizes of the original, when this file is a smaller proxy of it.
    KorvoDngPoint mOriginalDefaultFinalSize{};
    KorvoDngPoint mOriginalBestQualityFinalSize{};
    HorizontalVertical<KorvoDngUrational> mOriginalDefaultCropSize;

    // Extra profiles met so far, the damaged ones included.
    uint32_t mExtraProfilesSeen = 0;
};

}  // namespace korvo::dng
