// What the decoder needs to know of one TIFF image file directory.
#pragma once

#include <array>
#include <cstdint>

#include "dng/base/geometry.h"
#include "dng/base/rational.h"
#include "dng/container/directory.h"
#include "dng/container/tiff_types.h"
#include "dng/metadata/records.h"

namespace korvo::dng {

class KorvoDngImage;

inline constexpr uint32_t kMaxSamplesPerPixel = 4;
inline constexpr uint32_t kMaxCfaPattern = 8;    // rows, and columns
inline constexpr uint32_t kMaxBlackPattern = 8;  // rows, and columns
inline constexpr uint32_t kMaxMaskedAreas = 4;
inline constexpr uint32_t kMaxInlineTiles = 32;
inline constexpr uint8_t kNoCfaColor = 255;

// Indexed [row][column].
using CfaPattern = std::array<std::array<uint8_t, kMaxCfaPattern>, kMaxCfaPattern>;
// Indexed [row][column][sample].
using BlackLevels =
    std::array<std::array<std::array<double, kMaxSamplesPerPixel>, kMaxBlackPattern>, kMaxBlackPattern>;

// One number or rational for each direction, in the order of the file.
template <typename Value>
struct HorizontalVertical {
    Value h;
    Value v;
};

// Whether a colour or black pattern of this size fits its array.
constexpr bool isPatternSize(uint32_t rows, uint32_t cols) {
    static_assert(kMaxCfaPattern == kMaxBlackPattern);
    return rows >= 1 && rows <= kMaxCfaPattern && cols >= 1 && cols <= kMaxCfaPattern;
}

constexpr CfaPattern emptyCfaPattern() {
    CfaPattern pattern{};
    for (auto& row : pattern) row.fill(kNoCfaColor);
    return pattern;
}

// Fields hold what the file says, unchecked except where a comment gives a bound. A strip counts as a tile as
// wide as the image.
struct KorvoDngIFD {
    // Takes the entry, whose value the stream stands at, if it is a sound tag of an image directory.
    bool parseTag(KorvoDngStream& stream, const TagEntry& entry);
    // Fills in the defaults that depend on other tags, and drops values that contradict each other.
    void postParse();

    bool isMainImage() const { return mHasNewSubFileType && mNewSubFileType == kSubFileMainImage; }
    KorvoDngRect bounds() const;
    uint32_t getPixelType() const;
    // Whether the samples are JPEG data of a kind that the JPEG decoder reads.
    bool isBaselineJPEG() const;

    uint32_t getTilesAcross() const;
    uint32_t TilesDown() const;
    // The last strip is clipped to the image; tiles are not. Coordinates saturate at INT32_MAX.
    KorvoDngRect getTileArea(uint32_t row, uint32_t col) const;
    // The stored size of an uncompressed tile, saturating; 0 for compressed data.
    uint64_t getTileByteCount(const KorvoDngRect& tile) const;

    // Reads every strip or tile into `image`.
    void readImage(KorvoDngStream& stream, KorvoDngImage& image) const;

    // The image.
    bool mHasNewSubFileType = false;
    uint32_t mNewSubFileType = kSubFileMainImage;
    uint32_t mImageWidth = 0;
    uint32_t mImageLength = 0;
    std::array<uint32_t, kMaxSamplesPerPixel> mBitsPerSample{};  // each at most 32
    uint32_t mCompression = kCompressionNone;
    uint32_t mPredictor = 1;
    uint32_t mPhotometricInterpretation = kNotGiven;
    uint32_t mFillOrder = 1;
    uint32_t mOrientation = 0;
    uint32_t mOrientationType = kTypeNone;
    uint64_t mOrientationOffset = kNoOffset;
    bool mOrientationBigEndian = false;
    uint32_t mSamplesPerPixel = 1;
    uint32_t mPlanarConfiguration = kPlanarInterleaved;
    double mXResolution = 0;
    double mYResolution = 0;
    uint32_t mResolutionUnit = 0;

    // Strips or tiles. Offsets and byte counts are held here only when there are at most kMaxInlineTiles.
    bool mUsesStrips = false;
    bool mUsesTiles = false;
    uint32_t mTileWidth = 0;
    uint32_t mTileLength = 0;
    uint32_t mTileOffsetsType = kTypeNone;
    uint32_t mTileOffsetsCount = 0;
    uint64_t mTileOffsetsOffset = 0;
    std::array<uint32_t, kMaxInlineTiles> mTileOffset{};
    uint32_t mTileByteCountsType = kTypeNone;
    uint32_t mTileByteCountsCount = 0;
    uint64_t mTileByteCountsOffset = 0;
    std::array<uint32_t, kMaxInlineTiles> mTileByteCount{};

    uint32_t mSubIFDsCount = 0;
    uint64_t mSubIFDsOffset = 0;

    // The meaning and coding of the samples.
    uint32_t mExtraSamplesCount = 0;
    std::array<uint32_t, kMaxSamplesPerPixel> mExtraSamples{};
    std::array<uint32_t, kMaxSamplesPerPixel> mSampleFormat = {kSampleFormatUnsigned, kSampleFormatUnsigned,
                                                               kSampleFormatUnsigned, kSampleFormatUnsigned};
    uint32_t mJPEGTablesCount = 0;
    uint64_t mJPEGTablesOffset = 0;
    uint32_t mJPEGInterchangeFormat = 0;
    uint32_t mJPEGInterchangeFormatLength = 0;
    std::array<double, 3> mYCbCrCoefficients{};
    std::array<uint32_t, 2> mYCbCrSubSampling{};
    uint32_t mYCbCrPositioning = 0;
    std::array<double, 6> mReferenceBlackWhite{};

    // The colour filter array.
    uint32_t mCFARepeatPatternRows = 0;
    uint32_t mCFARepeatPatternCols = 0;
    CfaPattern mCFAPattern = emptyCfaPattern();
    std::array<uint8_t, kMaxSamplesPerPixel> mCFAPlaneColor = {0, 1, 2, kNoCfaColor};
    uint32_t mCFALayout = 1;

    // Linearisation. The table and the deltas stay in the file.
    uint32_t mLinearizationTableType = kTypeNone;
    uint32_t mLinearizationTableCount = 0;
    uint64_t mLinearizationTableOffset = 0;
    uint32_t mBlackLevelRepeatRows = 1;
    uint32_t mBlackLevelRepeatCols = 1;
    BlackLevels mBlackLevel{};
    uint32_t mBlackLevelDeltaHType = kTypeNone;
    uint32_t mBlackLevelDeltaHCount = 0;
    uint64_t mBlackLevelDeltaHOffset = 0;
    uint32_t mBlackLevelDeltaVType = kTypeNone;
    uint32_t mBlackLevelDeltaVCount = 0;
    uint64_t mBlackLevelDeltaVOffset = 0;
    std::array<double, kMaxSamplesPerPixel> mWhiteLevel = {-1, -1, -1, -1};  // negative: not given

    // Scale, crop and the areas of the sensor.
    HorizontalVertical<KorvoDngUrational> mDefaultScale = {{1, 1}, {1, 1}};
    KorvoDngUrational mBestQualityScale = {1, 1};
    HorizontalVertical<KorvoDngUrational> mDefaultCropOrigin = {{0, 1}, {0, 1}};
    HorizontalVertical<KorvoDngUrational> mDefaultCropSize;
    // Top, left, bottom and right, as fractions of the default crop.
    std::array<KorvoDngUrational, 4> mDefaultUserCrop = {{{0, 1}, {0, 1}, {1, 1}, {1, 1}}};
    uint32_t mBayerGreenSplit = 0;
    KorvoDngUrational mChromaBlurRadius;
    KorvoDngUrational mAntiAliasStrength = {1, 1};
    KorvoDngRect mActiveArea{};
    uint32_t mMaskedAreaCount = 0;  // at most kMaxMaskedAreas
    std::array<KorvoDngRect, kMaxMaskedAreas> mMaskedArea{};

    uint32_t mRowInterleaveFactor = 1;
    uint32_t mSubTileBlockRows = 1;
    uint32_t mSubTileBlockCols = 1;

    KorvoDngPreviewInfo mPreviewInfo;

    // The opcode lists stay in the file; their counts are in bytes.
    uint32_t mOpcodeList1Count = 0;
    uint64_t mOpcodeList1Offset = 0;
    uint32_t mOpcodeList2Count = 0;
    uint64_t mOpcodeList2Offset = 0;
    uint32_t mOpcodeList3Count = 0;
    uint64_t mOpcodeList3Offset = 0;

    // Counts from the TIFF header; 0 ends the chain.
    uint64_t mNextIFDOffset = 0;
};

}  // namespace korvo::dng
