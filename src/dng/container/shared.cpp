/*
 * Takes the tag entries of IFD0 and the EXIF directory one at a time into a KorvoDngShared, then
 * repairs the result and judges it as a DNG. parseTag routes an entry by its directory; parse_ifd0
 * tries its own cases first, then the table of plain tags, then the colour tags, and false means
 * that the entry was not taken. Colour tags are sized by the plane count in mCameraProfileInfo, so
 * that count has to be known before them. postParse belongs after the last tag, and isValidDNG
 * relies on the versions and plane count that it completes.
 */
#include "dng/container/shared.h"

#include <algorithm>
#include <utility>

#include "dng/base/error.h"
#include "dng/container/tag_parsers.h"

namespace korvo::dng {
namespace {

using Shared = KorvoDngShared;

// parse_ifd0 reaches this table only from its default branch, so a code that also had a case there
// would never be looked up here.
constexpr PlainTag<Shared> kPlainTags[] = {
    {33424, &Shared::mTag33424IFDOffset},
    {34665, &Shared::mExifIFDOffset},
    {34853, &Shared::mGPSInfoOffset},
    {50708, &Shared::mUniqueCameraModel},
    {50709, &Shared::mLocalizedCameraModel},
    {50731, &Shared::mBaselineNoise},
    {50732, &Shared::mBaselineSharpness},
    {50734, &Shared::mLinearResponseLimit},
    {50741, &Shared::mMakerNoteSafety},
    {50781, &Shared::mRawDataUniqueID},
    {50827, &Shared::mOriginalRawFileName},
    {50879, &Shared::mColorimetricReference},
    {50931, &Shared::mCameraCalibrationSignature},
    {50934, &Shared::mAsShotProfileName},
    {50972, &Shared::mRawImageDigest},
    {50973, &Shared::mOriginalRawFileDigest},
    {51111, &Shared::mNewRawImageDigest},
    {65024, &Shared::mTag65024IFDOffset},
};

enum Tag : uint32_t {
    kXmp = 700,
    kIptc = 33723,
    kMakerNote = 37500,
    kInteroperabilityIfd = 40965,
    kDngVersion = 50706,
    kDngBackwardVersion = 50707,
    kCameraCalibration1 = 50723,
    kCameraCalibration2 = 50724,
    kAnalogBalance = 50727,
    kAsShotNeutral = 50728,
    kAsShotWhiteXY = 50729,
    kBaselineExposure = 50730,
    kShadowScale = 50739,
    kDngPrivateData = 50740,
    kOriginalRawFileData = 50828,
    kAsShotIccProfile = 50831,
    kAsShotPreProfileMatrix = 50832,
    kCurrentIccProfile = 50833,
    kCurrentPreProfileMatrix = 50834,
    kExtraCameraProfiles = 50933,
    kNoiseReductionApplied = 50935,
    kNoiseProfile = 51041,
    kOriginalDefaultFinalSize = 51089,
    kOriginalBestQualityFinalSize = 51090,
    kOriginalDefaultCropSize = 51091,
};

// EXIF LightSource codes: the two illuminants that files used before they could name any.
constexpr uint32_t kStandardLightA = 17;
constexpr uint32_t kD65 = 21;

// Signatures are only ever compared with each other.
constexpr const char* kAdobeCalibrationSignature = "standard calibration";

// Real files hold a handful. Any number of pointers can share one profile, each costing a large record.
constexpr uint32_t kMaxExtraProfiles = 256;

// Records where a block lies without reading it. A size past 32 bits saturates instead of wrapping
// to a small length, and an empty block gets offset 0 whatever the entry holds.
bool locateBlock(const TagEntry& entry, uint64_t size, uint32_t& length, uint64_t& offset) {
    length = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    offset = size == 0 ? 0 : entry.offset;
    return true;
}

bool readPlaneMatrix(const TagValue& value, uint32_t rows, uint32_t planes, KorvoDngMatrix& matrix) {
    return CheckColorImage(planes) && ParseMatrixTag(value.stream, value.entry, rows, planes, matrix);
}

bool readPlaneVector(const TagValue& value, Shared& shared, KorvoDngVector& vector) {
    uint32_t& planes = shared.mCameraProfileInfo.mColorPlanes;
    // With no DNG version and no plane count so far, the vector itself supplies the count: three
    // AsShotNeutral values make three planes. A count above kMaxColorPlanes is capped here and
    // then fails the length test in ParseVectorTag.
    if (shared.mDNGVersion == 0 && planes == 0) planes = std::min(value.entry.count, kMaxColorPlanes);
    return CheckColorImage(planes) && ParseVectorTag(value.stream, value.entry, planes, vector);
}

bool readExtraProfiles(const TagValue& value, Shared& shared) {
    KorvoDngStream& stream = value.stream;
    stream.requireAvailable(value.entry.byteCount());
    // The limit spans repeated tags, because the counter lives in `shared`. Of 300 pointers, the
    // last 44 are ignored.
    for (uint32_t i = 0; i < value.entry.count && shared.mExtraProfilesSeen < kMaxExtraProfiles; ++i) {
        ++shared.mExtraProfilesSeen;
        // Following a pointer moves the position out of the array, so each round seeks from the
        // entry's offset again: the pointer for i = 2 lies 8 bytes in.
        stream.mPosition = value.entry.offset + sizeof(uint32_t) * i;
        stream.mPosition = stream.getTagValue_UINT32(value.entry.type);
        KorvoDngCameraProfileInfo profile;
        if (profile.parseExtended(stream)) shared.mExtraCameraProfiles.push_back(std::move(profile));
    }
    return true;
}

bool readNoiseProfile(const TagValue& value, Shared& shared) {
    const uint32_t count = value.entry.count;
    // Values come in pairs of scale and offset, one pair a plane, so an odd count is refused
    // before anything is stored. Six doubles give three planes.
    if (!CheckTagType(value.entry, kTypeDouble) || count == 0 || count % 2 != 0) return false;
    for (uint32_t plane = 0; plane < std::min(count / 2, kMaxColorPlanes); ++plane) {
        value.read(shared.mNoiseProfileScale.emplace_back());
        value.read(shared.mNoiseProfileOffset.emplace_back());
    }
    return true;
}

bool parseColorTag(const TagValue& value, Shared& shared) {
    const uint32_t planes = shared.colorPlanes();
    // The matrix may have three rows or one for each plane. With 4 planes, 12 values mean 3 by 4;
    // any other count is tried as 4 by 4, which ParseMatrixTag accepts only for 16 values.
    const uint32_t preProfileRows = value.entry.count == 3 * planes ? 3 : planes;
    switch (value.entry.code) {
        case kCameraCalibration1: return readPlaneMatrix(value, planes, planes, shared.mCameraCalibration1);
        case kCameraCalibration2: return readPlaneMatrix(value, planes, planes, shared.mCameraCalibration2);
        case kAsShotPreProfileMatrix:
            return readPlaneMatrix(value, preProfileRows, planes, shared.mAsShotPreProfileMatrix);
        case kCurrentPreProfileMatrix:
            return readPlaneMatrix(value, preProfileRows, planes, shared.mCurrentPreProfileMatrix);
        case kAnalogBalance: return readPlaneVector(value, shared, shared.mAnalogBalance);
        case kAsShotNeutral: return readPlaneVector(value, shared, shared.mAsShotNeutral);
        case kAsShotWhiteXY:
            return CheckColorImage(planes) &&
                   value.readExactly(shared.mAsShotWhiteXY.x, shared.mAsShotWhiteXY.y);
        case kAsShotIccProfile:
            return value.locate(shared.mAsShotICCProfileCount, shared.mAsShotICCProfileOffset);
        case kCurrentIccProfile:
            return value.locate(shared.mCurrentICCProfileCount, shared.mCurrentICCProfileOffset);
        case kExtraCameraProfiles: return readExtraProfiles(value, shared);
        default: return shared.mCameraProfileInfo.parseTag(value.stream, value.entry);
    }
}

// Has to run before repairColor, which reads the illuminants that may be set here.
void repairVersions(Shared& shared) {
    if (shared.mDNGVersion < kDngVersion1_0) {
        shared.mDNGVersion = kDngVersion1_0;
        shared.mCameraProfileInfo.mCalibrationIlluminant1 = kStandardLightA;
        shared.mCameraProfileInfo.mCalibrationIlluminant2 = kD65;
    }
    constexpr uint32_t kMajorAndMinor = 0xFFFF0000;
    // A missing backward version becomes the file's own with the last two bytes cleared:
    // 0x01040100 gives 0x01040000.
    if (shared.mDNGBackwardVersion == 0) shared.mDNGBackwardVersion = shared.mDNGVersion & kMajorAndMinor;
    // std::clamp needs its lower bound not to exceed the upper one, which the raise to 1.0 above
    // ensures. A backward version of 1.5 in a 1.4 file comes down to 1.4.
    shared.mDNGBackwardVersion = std::clamp(shared.mDNGBackwardVersion, kDngVersion1_0, shared.mDNGVersion);
}

void repairColor(Shared& shared) {
    KorvoDngCameraProfileInfo& profile = shared.mCameraProfileInfo;
    const uint32_t first = profile.mCalibrationIlluminant1;
    const uint32_t second = profile.mCalibrationIlluminant2;
    // A second colour matrix is of use only under an illuminant of its own; with one unknown or
    // both equal there is nothing to interpolate between.
    if (first == 0 || second == 0 || first == second) profile.mColorMatrix2.clear();

    if (shared.mColorimetricReference == kOutputReferred) {
        shared.mAsShotNeutral.clear();
        shared.mAsShotWhiteXY = PCStoXY();
    } else if (!shared.mAsShotNeutral.isEmpty() && shared.mAsShotWhiteXY.isValid()) {
        // When the file gives both, the neutral wins, which leaves a single source for the white
        // balance.
        shared.mAsShotWhiteXY = {};
    }

    const uint32_t planes = profile.mColorPlanes;
    if (first == kStandardLightA && second == kD65 && shared.mCameraCalibration1.hasShape(planes, planes) &&
        shared.mCameraCalibration2.hasShape(planes, planes) && shared.mCameraCalibrationSignature.empty() &&
        profile.mProfileCalibrationSignature.empty()) {
        // Both sides get the same text, so a comparison of the two signatures finds a match. A
        // signature present on either side prevents this.
        shared.mCameraCalibrationSignature = profile.mProfileCalibrationSignature =
            kAdobeCalibrationSignature;
    }
}

// An inversion can fail by exception or by an empty result, and both count as false. The shape
// test comes first, so Invert sees only square matrices of the expected size.
bool isEmptyOrInvertible(const KorvoDngMatrix& matrix, uint32_t size) try {
    return matrix.isEmpty() || (matrix.hasShape(size, size) && !Invert(matrix).isEmpty());
} catch (const KorvoDngException&) {
    return false;
}

}  // namespace

bool KorvoDngShared::parseTag(KorvoDngStream& stream, const TagEntry& entry) {
    // The second call lets a maker note or interoperability pointer be taken from IFD0 as well as
    // from the EXIF directory.
    if (entry.parentCode == DirectoryCode::Ifd0)
        return parse_ifd0(stream, entry) || parse_ifd0_exif(stream, entry);
    return entry.parentCode == DirectoryCode::Exif && parse_ifd0_exif(stream, entry);
}

bool KorvoDngShared::parse_ifd0(KorvoDngStream& stream, const TagEntry& entry) {
    const TagValue value = {stream, entry};
    switch (entry.code) {
        case kXmp: return locateBlock(entry, entry.count, mXMPCount, mXMPOffset);
        // IPTC data is often typed LONG, so its length is taken in bytes: 10 such values are 40
        // bytes.
        case kIptc: return locateBlock(entry, entry.byteCount(), mIPTCLength, mIPTCOffset);
        case kDngVersion: return value.readPackedBytes(mDNGVersion);
        case kDngBackwardVersion: return value.readPackedBytes(mDNGBackwardVersion);
        // The flag is needed because a stored 0/1 looks just like the field's default.
        case kBaselineExposure: mHasBaselineExposure = true; return value.read(mBaselineExposure);
        case kShadowScale: mHasShadowScale = true; return value.read(mShadowScale);
        case kDngPrivateData: return value.locate(mDNGPrivateDataCount, mDNGPrivateDataOffset);
        case kOriginalRawFileData: return value.locate(mOriginalRawFileDataCount, mOriginalRawFileDataOffset);
        case kNoiseReductionApplied:
            return CheckTagType(entry, kTypeRational) && value.readExactly(mNoiseReductionApplied);
        case kNoiseProfile: return readNoiseProfile(value, *this);
        case kOriginalDefaultFinalSize:
            return value.readExactly(mOriginalDefaultFinalSize.h, mOriginalDefaultFinalSize.v);
        case kOriginalBestQualityFinalSize:
            return value.readExactly(mOriginalBestQualityFinalSize.h, mOriginalBestQualityFinalSize.v);
        case kOriginalDefaultCropSize:
            return value.readExactly(mOriginalDefaultCropSize.h, mOriginalDefaultCropSize.v);
        default: return readPlainTag(kPlainTags, value, *this) || parseColorTag(value, *this);
    }
}

bool KorvoDngShared::parse_ifd0_exif(KorvoDngStream& stream, const TagEntry& entry) {
    const TagValue value = {stream, entry};
    if (entry.code == kInteroperabilityIfd) return value.read(mInteroperabilityIFDOffset);
    return entry.code == kMakerNote && value.locate(mMakerNoteCount, mMakerNoteOffset);
}

void KorvoDngShared::postParse() {
    if (mDNGVersion == 0) return;
    repairVersions(*this);
    if (mUniqueCameraModel.empty()) mUniqueCameraModel = "Digital Negative";
    // Must precede the colour repairs, which use the count as a matrix size.
    if (colorPlanes() == 0) mCameraProfileInfo.mColorPlanes = 1;
    if (CheckColorImage(colorPlanes())) repairColor(*this);

    for (KorvoDngUrational* factor : {&mBaselineNoise, &mBaselineSharpness, &mShadowScale}) {
        if (factor->getReal64() <= 0) *factor = {1, 1};
    }
    const double responseLimit = mLinearResponseLimit.getReal64();
    // A limit of 2/5, for example, lies outside 0.5 to 1 and becomes 1/1.
    if (responseLimit < 0.5 || responseLimit > 1) mLinearResponseLimit = {1, 1};
}

bool KorvoDngShared::isValidDNG() const {
    // Tested before the throw, so a file without a DNG version gets false and not the
    // unsupported-version error.
    if (mDNGVersion < kDngVersion1_0) return false;
    // The backward version decides, not the file's own: a 1.6 file that names 1.4 here passes,
    // while one that names none was given 1.6 by postParse and raises the error.
    if (mDNGBackwardVersion > kDngVersion1_4) ThrowUnsupportedDNG();
    const uint32_t planes = colorPlanes();
    if (!CheckColorImage(planes)) return true;
    // The analog balance is tested as a diagonal matrix, so a single zero gain, as in {1, 0, 1},
    // makes it singular and the result false.
    return isEmptyOrInvertible(mCameraCalibration1, planes) &&
           isEmptyOrInvertible(mCameraCalibration2, planes) &&
           (mAnalogBalance.isEmpty() || isEmptyOrInvertible(mAnalogBalance.convertDiagonalMatrix(), planes));
}

}  // namespace korvo::dng
