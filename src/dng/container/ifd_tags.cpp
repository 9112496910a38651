// Reads the tags of an image directory into a KorvoDngIFD.

#include <algorithm>

#include "dng/container/ifd.h"
#include "dng/container/tag_parsers.h"

namespace korvo::dng {
namespace {

using Ifd = KorvoDngIFD;

// A tag belongs here when its value can be stored just as it is read, with no count rule, clamp or
// dependence on another tag. Other code may still depend on the result: readBlackLevels and the
// white level case of parseRawTag use the samples per pixel stored through this table.
constexpr PlainTag<Ifd> kPlainTags[] = {
    {256, &Ifd::mImageWidth},
    {257, &Ifd::mImageLength},
    {262, &Ifd::mPhotometricInterpretation},
    {266, &Ifd::mFillOrder},
    {277, &Ifd::mSamplesPerPixel},
    {282, &Ifd::mXResolution},
    {283, &Ifd::mYResolution},
    {284, &Ifd::mPlanarConfiguration},
    {296, &Ifd::mResolutionUnit},
    {317, &Ifd::mPredictor},
    {513, &Ifd::mJPEGInterchangeFormat},
    {514, &Ifd::mJPEGInterchangeFormatLength},
    {531, &Ifd::mYCbCrPositioning},
    {50711, &Ifd::mCFALayout},
    {50733, &Ifd::mBayerGreenSplit},
    {50737, &Ifd::mChromaBlurRadius},
    {50738, &Ifd::mAntiAliasStrength},
    {50780, &Ifd::mBestQualityScale},
};

// These values live in KorvoDngPreviewInfo rather than in the directory itself, so they need a
// table of another type, and parseTag passes mPreviewInfo as its target.
constexpr PlainTag<KorvoDngPreviewInfo> kPreviewTags[] = {
    {50966, &KorvoDngPreviewInfo::applicationName}, {50967, &KorvoDngPreviewInfo::applicationVersion},
    {50968, &KorvoDngPreviewInfo::settingsName},    {50969, &KorvoDngPreviewInfo::settingsDigest},
    {50970, &KorvoDngPreviewInfo::colorSpace},      {50971, &KorvoDngPreviewInfo::dateTime},
};

// The tags that need more than a plain read.
enum Tag : uint32_t {
    kNewSubFileType = 254,
    kBitsPerSample = 258,
    kCompression = 259,
    kStripOffsets = 273,
    kOrientation = 274,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kTileWidth = 322,
    kTileLength = 323,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kSubIfds = 330,
    kExtraSamples = 338,
    kSampleFormat = 339,
    kJpegTables = 347,
    kYCbCrCoefficients = 529,
    kYCbCrSubSampling = 530,
    kReferenceBlackWhite = 532,
    kCfaRepeatPatternDim = 33421,
    kCfaPattern = 33422,
    kCfaPlaneColor = 50710,
    kLinearizationTable = 50712,
    kBlackLevelRepeatDim = 50713,
    kBlackLevel = 50714,
    kBlackLevelDeltaH = 50715,
    kBlackLevelDeltaV = 50716,
    kWhiteLevel = 50717,
    kDefaultScale = 50718,
    kDefaultCropOrigin = 50719,
    kDefaultCropSize = 50720,
    kActiveArea = 50829,
    kMaskedAreas = 50830,
    kSubTileBlockSize = 50974,
    kRowInterleaveFactor = 50975,
    kOpcodeList1 = 51008,
    kOpcodeList2 = 51009,
    kOpcodeList3 = 51022,
    kRawToPreviewGain = 51112,
    kCacheVersion = 51114,
    kDefaultUserCrop = 51125,
};

constexpr uint32_t kMaxBitsPerSample = 32;
// The four are stored in the order top, left, bottom, right; see readRect.
constexpr uint32_t kValuesPerRect = 4;

// Values beyond the last sample are not kept, but they too must lie inside the file.
bool readPerSample(const TagValue& value, std::array<uint32_t, kMaxSamplesPerPixel>& fields) {
    value.stream.requireAvailable(value.entry.byteCount());
    return value.readLeading(fields);
}

// Short lists are copied into the directory. For longer ones mTileOffset is left untouched, and a
// consumer has to go through the recorded type, count and offset. Strip offsets arrive here as
// well, so strips and tiles share these fields.
bool readTileOffsets(const TagValue& value, Ifd& ifd) {
    if (value.entry.count <= kMaxInlineTiles) value.readLeading(ifd.mTileOffset);
    return value.locate(ifd.mTileOffsetsType, ifd.mTileOffsetsCount, ifd.mTileOffsetsOffset);
}

// Uses the same limit as readTileOffsets, so offsets and byte counts of equal length are either
// both copied or both only located.
bool readTileByteCounts(const TagValue& value, Ifd& ifd) {
    if (value.entry.count <= kMaxInlineTiles) value.readLeading(ifd.mTileByteCount);
    return value.locate(ifd.mTileByteCountsType, ifd.mTileByteCountsCount, ifd.mTileByteCountsOffset);
}

// Depends on the repeat size that parseRawTag stores from tag 33421. TIFF sorts a directory's
// entries by ascending tag, so the size arrives before the pattern in tag 33422.
bool readCfaPattern(const TagValue& value, Ifd& ifd) {
    const uint32_t rows = ifd.mCFARepeatPatternRows;
    const uint32_t cols = ifd.mCFARepeatPatternCols;
    // The two sizes index the pattern table and give the expected byte count, so they are checked
    // before either use.
    if (!isPatternSize(rows, cols)) return false;
    if (!CheckTagType(value.entry, kTypeByte) || !CheckTagCount(value.entry, rows * cols)) return false;
    // The file packs the rows without gaps, but each row of mCFAPattern has storage of its own,
    // hence one GET per row. A pattern of 2 rows and 3 columns needs six bytes: the first three go
    // to row 0, the rest to row 1.
    for (uint32_t row = 0; row < rows; ++row) value.stream.GET(ifd.mCFAPattern[row].data(), cols);
    return true;
}

bool readCfaPlaneColors(const TagValue& value, Ifd& ifd) {
    if (!CheckTagType(value.entry, kTypeByte) || !CheckTagCount(value.entry, 3, kMaxColorPlanes))
        return false;
    // Must precede the GET: a full list overwrites this mark, while a shorter one leaves it in the
    // last slot to show that no colour was given.
    ifd.mCFAPlaneColor.back() = kNoCfaColor;
    value.stream.GET(ifd.mCFAPlaneColor.data(), value.entry.count);
    return true;
}

// Expects one level per sample for each cell of the repeat pattern. Tags 277 and 50713 supply the
// sizes and, being lower than 50714, come first in a sorted directory.
bool readBlackLevels(const TagValue& value, Ifd& ifd) {
    const uint32_t rows = ifd.mBlackLevelRepeatRows;
    const uint32_t cols = ifd.mBlackLevelRepeatCols;
    const uint32_t samples = ifd.mSamplesPerPixel;
    // The sample number is the innermost index into mBlackLevel, so it is bounded here. A value of
    // 0 would also make the expected count 0.
    if (!isPatternSize(rows, cols) || samples < 1 || samples > kMaxSamplesPerPixel) return false;
    if (!CheckTagCount(value.entry, rows * cols * samples)) return false;
    for (uint32_t row = 0; row < rows; ++row) {
        for (uint32_t col = 0; col < cols; ++col) {
            // Samples vary fastest, then columns, then rows. A 2 by 2 pattern with 3 samples takes
            // 12 values; counting from 0, value 7 lands in row 1, column 0, sample 1.
            for (uint32_t sample = 0; sample < samples; ++sample)
                value.read(ifd.mBlackLevel[row][col][sample]);
        }
    }
    return true;
}

// The reads follow each other in the stream, so the operands must stay in file order. A failed
// read ends the chain and leaves the remaining sides as they were. The count is not checked here;
// that is up to the caller.
bool readRect(const TagValue& value, KorvoDngRect& rect) {
    return value.read(rect.top) && value.read(rect.left) && value.read(rect.bottom) && value.read(rect.right);
}

bool readMaskedAreas(const TagValue& value, Ifd& ifd) {
    // A leftover part of a rectangle makes the whole tag invalid: 10 values are refused, 8 give
    // two areas, and an empty list gives none.
    if (value.entry.count % kValuesPerRect != 0) return false;
    // Areas beyond kMaxMaskedAreas are dropped, yet the tag still counts as parsed.
    ifd.mMaskedAreaCount = std::min(value.entry.count / kValuesPerRect, kMaxMaskedAreas);
    for (uint32_t i = 0; i < ifd.mMaskedAreaCount; ++i) readRect(value, ifd.mMaskedArea[i]);
    return true;
}

// The first three cases adjust or derive something after the read and report success whatever the
// read returned. The others pass on the result of their read or locate call.
bool parseImageTag(const TagValue& value, Ifd& ifd) {
    switch (value.entry.code) {
        case kNewSubFileType:
            value.read(ifd.mNewSubFileType);
            // Lets later code tell a stated type of 0 from a tag that is absent.
            ifd.mHasNewSubFileType = true;
            ifd.mPreviewInfo.isPreview = ifd.mNewSubFileType == kSubFilePreview;
            return true;
        case kBitsPerSample:
            readPerSample(value, ifd.mBitsPerSample);
            // Runs over the whole array, including entries the file did not supply. A stated 64
            // becomes 32.
            for (uint32_t& bits : ifd.mBitsPerSample) bits = std::min(bits, kMaxBitsPerSample);
            return true;
        case kCompression:
            value.read(ifd.mCompression);
            // A stored 0 is treated as uncompressed data.
            if (ifd.mCompression == 0) ifd.mCompression = kCompressionNone;
            return true;
        case kOrientation:
            // Type, position and byte order are kept along with the value, so the place of the
            // orientation in the file can be found again. The position has to be taken before the
            // read moves the stream.
            ifd.mOrientationType = value.entry.type;
            ifd.mOrientationOffset = value.stream.getPositionInOriginalFile();
            ifd.mOrientationBigEndian = value.stream.mBigEndian;
            return value.read(ifd.mOrientation);
        case kExtraSamples:
            // This is the count as stated in the file; it can exceed the number of values that
            // readPerSample keeps.
            ifd.mExtraSamplesCount = value.entry.count;
            return readPerSample(value, ifd.mExtraSamples);
        case kSampleFormat: return readPerSample(value, ifd.mSampleFormat);
        case kSubIfds: return value.locate(ifd.mSubIFDsCount, ifd.mSubIFDsOffset);
        case kJpegTables: return value.locate(ifd.mJPEGTablesCount, ifd.mJPEGTablesOffset);
        case kYCbCrCoefficients: return value.readExactly(ifd.mYCbCrCoefficients);
        case kYCbCrSubSampling: return value.readExactly(ifd.mYCbCrSubSampling);
        case kReferenceBlackWhite: return value.readExactly(ifd.mReferenceBlackWhite);
        case kSubTileBlockSize: return value.readExactly(ifd.mSubTileBlockRows, ifd.mSubTileBlockCols);
        case kRowInterleaveFactor: return value.readExactly(ifd.mRowInterleaveFactor);
        case kRawToPreviewGain: return value.readExactly(ifd.mPreviewInfo.rawToPreviewGain);
        case kCacheVersion: return value.readExactly(ifd.mPreviewInfo.cacheVersion);
        default: return false;
    }
}

bool parseStripTag(const TagValue& value, Ifd& ifd) {
    switch (value.entry.code) {
        // Rows per strip go into the tile length, so a strip is described like a tile.
        case kRowsPerStrip: return value.read(ifd.mTileLength);
        case kStripOffsets: return readTileOffsets(value, ifd);
        case kStripByteCounts: return readTileByteCounts(value, ifd);
        default: return false;
    }
}

bool parseTileTag(const TagValue& value, Ifd& ifd) {
    switch (value.entry.code) {
        case kTileWidth: return value.read(ifd.mTileWidth);
        case kTileLength: return value.read(ifd.mTileLength);
        case kTileOffsets: return readTileOffsets(value, ifd);
        case kTileByteCounts: return readTileByteCounts(value, ifd);
        default: return false;
    }
}

// For the linearization table, the black level deltas and the opcode lists, only the location is
// recorded; their contents are not decoded here.
bool parseRawTag(const TagValue& value, Ifd& ifd) {
    switch (value.entry.code) {
        case kCfaRepeatPatternDim:
            return value.readExactly(ifd.mCFARepeatPatternRows, ifd.mCFARepeatPatternCols);
        case kCfaPattern: return readCfaPattern(value, ifd);
        case kCfaPlaneColor: return readCfaPlaneColors(value, ifd);
        case kLinearizationTable:
            return value.locate(ifd.mLinearizationTableType, ifd.mLinearizationTableCount,
                                ifd.mLinearizationTableOffset);
        case kBlackLevelRepeatDim:
            return value.readExactly(ifd.mBlackLevelRepeatRows, ifd.mBlackLevelRepeatCols);
        case kBlackLevel: return readBlackLevels(value, ifd);
        case kBlackLevelDeltaH:
            return value.locate(ifd.mBlackLevelDeltaHType, ifd.mBlackLevelDeltaHCount,
                                ifd.mBlackLevelDeltaHOffset);
        case kBlackLevelDeltaV:
            return value.locate(ifd.mBlackLevelDeltaVType, ifd.mBlackLevelDeltaVCount,
                                ifd.mBlackLevelDeltaVOffset);
        case kWhiteLevel:
            // Needs exactly one level per sample: with 3 samples, a single value is refused and
            // mWhiteLevel stays as it was.
            return CheckTagCount(value.entry, ifd.mSamplesPerPixel) && value.readLeading(ifd.mWhiteLevel);
        case kDefaultScale: return value.readExactly(ifd.mDefaultScale.h, ifd.mDefaultScale.v);
        case kDefaultCropOrigin: return value.readExactly(ifd.mDefaultCropOrigin.h, ifd.mDefaultCropOrigin.v);
        case kDefaultCropSize: return value.readExactly(ifd.mDefaultCropSize.h, ifd.mDefaultCropSize.v);
        case kDefaultUserCrop: return value.readExactly(ifd.mDefaultUserCrop);
        case kActiveArea:
            return CheckTagCount(value.entry, kValuesPerRect) && readRect(value, ifd.mActiveArea);
        case kMaskedAreas: return readMaskedAreas(value, ifd);
        case kOpcodeList1: return value.locate(ifd.mOpcodeList1Count, ifd.mOpcodeList1Offset);
        case kOpcodeList2: return value.locate(ifd.mOpcodeList2Count, ifd.mOpcodeList2Offset);
        case kOpcodeList3: return value.locate(ifd.mOpcodeList3Count, ifd.mOpcodeList3Offset);
        default: return false;
    }
}

}  // namespace

// Returns false both for an unknown tag and for a known one whose value was refused. The groups
// have no codes in common, so a refused tag is not picked up by a later group.
bool KorvoDngIFD::parseTag(KorvoDngStream& stream, const TagEntry& entry) {
    const TagValue value = {stream, entry};
    if (parseStripTag(value, *this)) {
        // Set only after a strip tag was accepted, so a malformed one does not mark the image as
        // stored in strips. The tile flag works alike.
        mUsesStrips = true;
        return true;
    }
    if (parseTileTag(value, *this)) {
        mUsesTiles = true;
        return true;
    }
    return readPlainTag(kPlainTags, value, *this) || readPlainTag(kPreviewTags, value, mPreviewInfo) ||
           parseImageTag(value, *this) || parseRawTag(value, *this);
}

}  // namespace korvo::dng
