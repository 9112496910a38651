/*
 * Collects the description of a camera profile from TIFF tags, which parseTag takes one at a time
 * and parseExtended feeds to it from an embedded profile. Matrices and small values are read at
 * once, whereas the large float tables are checked and then just located by count, offset and byte
 * order. The order of tags matters: the first colour matrix fixes the plane count for the other
 * matrices, and a table's dimensions must precede its data. Ascending tag codes, as TIFF requires,
 * meet both needs.
 */
#include "dng/container/camera_profile_info.h"

#include <algorithm>

#include "dng/base/error.h"
#include "dng/container/tag_parsers.h"

namespace korvo::dng {
namespace {

using Info = KorvoDngCameraProfileInfo;

// Tags whose values depend on no other tag; parseTag's default case looks them up here.
constexpr PlainTag<Info> kPlainTags[] = {
    {50708, &Info::mUniqueCameraModel},
    {50778, &Info::mCalibrationIlluminant1},
    {50779, &Info::mCalibrationIlluminant2},
    {50932, &Info::mProfileCalibrationSignature},
    {50936, &Info::mProfileName},
    {50941, &Info::mProfileEmbedPolicy},
    {50942, &Info::mProfileCopyright},
    {51107, &Info::mHueSatMapEncoding},
    {51108, &Info::mLookTableEncoding},
    {51109, &Info::mBaselineExposureOffset},
    {51110, &Info::mDefaultBlackRender},
};

enum Tag : uint32_t {
    kColorMatrix1 = 50721,
    kColorMatrix2 = 50722,
    kReductionMatrix1 = 50725,
    kReductionMatrix2 = 50726,
    kHueSatMapDims = 50937,
    kHueSatMapData1 = 50938,
    kHueSatMapData2 = 50939,
    kToneCurve = 50940,
    kForwardMatrix1 = 50964,
    kForwardMatrix2 = 50965,
    kLookTableDims = 50981,
    kLookTableData = 50982,
};

constexpr uint32_t kXyzComponents = 3;

// No tag states the number of colour planes: it follows from the size of the first colour matrix.
bool readColorMatrix(const TagValue& value, Info& info, KorvoDngMatrix& matrix) {
    // Nine values mean three planes, twelve mean four. Once set, the count stays, so a second
    // colour matrix is read with the planes of the first.
    if (info.mColorPlanes == 0)
        info.mColorPlanes = std::min(value.entry.count / kXyzComponents, kMaxColorPlanes);
    return CheckColorImage(info.mColorPlanes) &&
           ParseMatrixTag(value.stream, value.entry, info.mColorPlanes, kXyzComponents, matrix);
}

// These matrices run the other way, with three rows and a column per plane, and carry no plane
// count of their own. A colour matrix must have come before them.
bool readCameraToXyzMatrix(const TagValue& value, const Info& info, KorvoDngMatrix& matrix) {
    return CheckColorImage(info.mColorPlanes) &&
           ParseMatrixTag(value.stream, value.entry, kXyzComponents, info.mColorPlanes, matrix);
}

bool readDivisions(const TagValue& value, uint32_t& hues, uint32_t& sats, uint32_t& vals) {
    // The third dimension is optional, and a tag with two values means a single value division.
    vals = 1;
    return value.read(hues) && value.read(sats) && (value.entry.count < 3 || value.read(vals));
}

// A table may leave out its column for zero saturation. Doubles cannot overflow here, and are exact wherever
// the product could equal a 32-bit count.
bool fitsDivisions(const TagEntry& entry, uint32_t hues, uint32_t sats, uint32_t vals) {
    constexpr double kFloatsPerEntry = 3;
    const double floatsPerColumn = kFloatsPerEntry * hues * vals;
    // For 90 hues, 30 saturations and 1 value a column holds 270 floats, so 8100 are accepted, or
    // 7830 without the zero column. Testing sats first keeps sats - 1 from wrapping around at 0.
    return sats != 0 &&
           (entry.count == floatsPerColumn * sats || entry.count == floatsPerColumn * (sats - 1));
}

bool locateFloats(const TagValue& value, Info& info, uint32_t& count, uint64_t& offset) {
    if (!CheckTagType(value.entry, kTypeFloat)) return false;
    // The floats are not read here, so the byte order has to be kept along with their position.
    info.mBigEndian = value.stream.mBigEndian;
    return value.locate(count, offset);
}

}  // namespace

// Returns false for a tag that is refused. The data cases compare against dimensions already
// stored in this object, so their results depend on the tags parsed before.
bool KorvoDngCameraProfileInfo::parseTag(KorvoDngStream& stream, const TagEntry& entry) {
    const TagValue value = {stream, entry};
    const auto fitsMap = [&] { return fitsDivisions(entry, mHueSatMapHues, mHueSatMapSats, mHueSatMapVals); };
    switch (entry.code) {
        case kColorMatrix1: return readColorMatrix(value, *this, mColorMatrix1);
        // A second matrix with no first one before it serves as the first.
        case kColorMatrix2:
            // The target is chosen before the call, while mColorPlanes still tells whether an
            // earlier matrix set it; readColorMatrix may change it.
            return readColorMatrix(value, *this, mColorPlanes == 0 ? mColorMatrix1 : mColorMatrix2);
        case kReductionMatrix1: return readCameraToXyzMatrix(value, *this, mReductionMatrix1);
        case kReductionMatrix2: return readCameraToXyzMatrix(value, *this, mReductionMatrix2);
        case kForwardMatrix1: return readCameraToXyzMatrix(value, *this, mForwardMatrix1);
        case kForwardMatrix2: return readCameraToXyzMatrix(value, *this, mForwardMatrix2);
        case kHueSatMapDims: return readDivisions(value, mHueSatMapHues, mHueSatMapSats, mHueSatMapVals);
        case kHueSatMapData1:
            return fitsMap() && locateFloats(value, *this, mHueSatMapData1Count, mHueSatMapData1Offset);
        case kHueSatMapData2:
            return fitsMap() && locateFloats(value, *this, mHueSatMapData2Count, mHueSatMapData2Offset);
        case kLookTableDims: return readDivisions(value, mLookTableHues, mLookTableSats, mLookTableVals);
        case kLookTableData:
            return fitsDivisions(entry, mLookTableHues, mLookTableSats, mLookTableVals) &&
                   locateFloats(value, *this, mLookTableDataCount, mLookTableDataOffset);
        case kToneCurve:  // at least two points
            // The curve is a list of x, y pairs, so four floats make two points and an odd count
            // is refused.
            return entry.count >= 4 && entry.count % 2 == 0 &&
                   locateFloats(value, *this, mToneCurveCount, mToneCurveOffset);
        default: return readPlainTag(kPlainTags, value, *this);
    }
}

// An extra profile is a small TIFF file of its own, with its own byte order and offsets.
bool KorvoDngCameraProfileInfo::parseExtended(KorvoDngStream& stream) try {
    // Offsets inside the embedded profile count from its first byte, not from the start of the
    // enclosing stream.
    const auto base = static_cast<int64_t>(stream.mPosition);
    // Puts the enclosing file's byte order back on every way out, exceptions included.
    const ScopedByteOrder restoreOrder(stream, stream.mBigEndian);
    // The mark has to be adopted first, because the magic number after it is already in the
    // profile's own byte order.
    if (!adoptByteOrderMark(stream, stream.mPosition) || stream.get_UINT16() != kCameraProfileMagic)
        return false;
    mBigEndian = stream.mBigEndian;

    const DirectoryReader directory(stream, offsetFrom(base, stream.get_UINT32()), base, DirectoryCode::Ifd0);
    // The result of parseTag is ignored, so a refused tag does not stop the ones after it. An
    // exception does end the loop.
    for (uint32_t i = 0; i < directory.entryCount(); ++i) parseTag(stream, directory.entry(i));
    return directory.entryCount() > 0;
} catch (const KorvoDngException&) {
    // Fields filled before the exception keep their values, so a false result does not mean an
    // untouched object.
    return false;
}

}  // namespace korvo::dng
