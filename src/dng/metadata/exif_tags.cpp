// Reads the tags of the EXIF, TIFF/EP, GPS and interoperability directories into a KorvoDngExif.

#include <algorithm>
#include <charconv>

#include "dng/base/rounding.h"
#include "dng/container/tag_parsers.h"
#include "dng/metadata/exif.h"

namespace korvo::dng {
namespace {

using Exif = KorvoDngExif;

// Sorts each tag into a field by its directory and code. parseTag picks the directory's parser,
// which handles special tags case by case and looks up the rest in tables that pair a code with a
// member. True means that the tag was taken; false passes it to the next parser in the chain or
// back to the caller. Values are read from the stream's current position, so a parser that
// declines a code must not have moved the stream.
constexpr PlainTag<Exif> kIfd0Tags[] = {
    {270, &Exif::ImageDescription},
    {271, &Exif::Make},
    {272, &Exif::Model},
    {305, &Exif::Software},
    {315, &Exif::Artist},
    {33405, &Exif::CameraSerialNumber},
    {50735, &Exif::CameraSerialNumber},
};

// Looked up for the raw image's directory and for IFD0, which need not be the same one. In a raw
// image's directory of another kind, parseTag would otherwise decline these tags.
constexpr PlainTag<Exif> kMainImageTags[] = {
    {37390, &Exif::FocalPlaneXResolution},
    {37391, &Exif::FocalPlaneYResolution},
    {37392, &Exif::FocalPlaneResolutionUnit},
    {37399, &Exif::SensingMethod},
};

// Some facts have two codes, one from TIFF/EP and one from EXIF, that lead to the same field:
// 37397 and 41493 for the exposure index, 37399 and 41495 for the sensing method.
constexpr PlainTag<Exif> kExifTags[] = {
    {34850, &Exif::ExposureProgram},
    {34859, &Exif::SelfTimerMode},
    {34865, &Exif::StandardOutputSensitivity},
    {34866, &Exif::RecommendedExposureIndex},
    {34867, &Exif::ISOSpeed},
    {34868, &Exif::ISOSpeedLatitudeyyy},
    {34869, &Exif::ISOSpeedLatitudezzz},
    {37122, &Exif::CompresssedBitsPerPixel},
    {37379, &Exif::BrightnessValue},
    {37380, &Exif::ExposureBiasValue},
    {37381, &Exif::MaxApertureValue},
    {37383, &Exif::MeteringMode},
    {37384, &Exif::LightSource},
    {37385, &Exif::Flash},
    {37393, &Exif::ImageNumber},
    {37397, &Exif::ExposureIndex},
    {40961, &Exif::ColorSpace},
    {40962, &Exif::PixelXDimension},
    {40963, &Exif::PixelYDimension},
    {41486, &Exif::FocalPlaneXResolution},
    {41487, &Exif::FocalPlaneYResolution},
    {41488, &Exif::FocalPlaneResolutionUnit},
    {41493, &Exif::ExposureIndex},
    {41495, &Exif::SensingMethod},
    {41985, &Exif::CustomRendered},
    {41986, &Exif::ExposureMode},
    {41987, &Exif::WhiteBalance},
    {41988, &Exif::DigitalZoomRatio},
    {41989, &Exif::FocalLengthIn35mmFilm},
    {41990, &Exif::SceneCaptureType},
    {41991, &Exif::GainControl},
    {41992, &Exif::Contrast},
    {41993, &Exif::Saturation},
    {41994, &Exif::Sharpness},
    {41996, &Exif::SubjectDistanceRange},
    {42032, &Exif::OwnerName},
    {42033, &Exif::CameraSerialNumber},
    {42035, &Exif::LensMake},
    {42037, &Exif::LensSerialNumber},
    {42240, &Exif::Gamma},
};

// Text and numbers have separate tables because parse_gps demands a different type for each before
// it looks a code up.
constexpr PlainTag<Exif> kGpsTextTags[] = {
    {1, &Exif::GPSLatitudeRef},      {3, &Exif::GPSLongitudeRef},      {8, &Exif::GPSSatellites},
    {9, &Exif::GPSStatus},           {10, &Exif::GPSMeasureMode},      {12, &Exif::GPSSpeedRef},
    {14, &Exif::GPSTrackRef},        {16, &Exif::GPSImgDirectionRef},  {18, &Exif::GPSMapDatum},
    {19, &Exif::GPSDestLatitudeRef}, {21, &Exif::GPSDestLongitudeRef}, {23, &Exif::GPSDestBearingRef},
    {25, &Exif::GPSDestDistanceRef}, {29, &Exif::GPSDateStamp},
};

constexpr PlainTag<Exif> kGpsRationalTags[] = {
    {6, &Exif::GPSAltitude},      {11, &Exif::GPSDOP},
    {13, &Exif::GPSSpeed},        {15, &Exif::GPSTrack},
    {17, &Exif::GPSImgDirection}, {24, &Exif::GPSDestBearing},
    {26, &Exif::GPSDestDistance}, {31, &Exif::GPSHPositioningError},
};

// Codes repeat between directories: 1 is the interoperability index here but the latitude
// reference in the GPS table, so the tables cannot be merged.
constexpr PlainTag<Exif> kInteroperabilityTags[] = {
    {1, &Exif::InteroperabilityIndex},
    {4096, &Exif::RelatedImageFileFormat},
    {4097, &Exif::RelatedImageWidth},
    {4098, &Exif::RelatedImageLength},
};

// The tags that need more than a plain read.
enum Tag : uint32_t {
    kDateTime = 306,
    kBatteryLevel = 33423,
    kCopyright = 33432,
    kExposureTime = 33434,
    kFNumber = 33437,
    kIsoSpeedRatings = 34855,
    kTimeZoneOffset = 34858,
    kSensitivityType = 34864,
    kExifVersion = 36864,
    kDateTimeOriginal = 36867,
    kDateTimeDigitized = 36868,
    kComponentsConfiguration = 37121,
    kShutterSpeedValue = 37377,
    kApertureValue = 37378,
    kSubjectDistance = 37382,
    kFocalLength = 37386,
    kSubjectArea = 37396,
    kTiffEpStandardId = 37398,
    kUserComment = 37510,
    kSubSecTime = 37520,
    kSubSecTimeOriginal = 37521,
    kSubSecTimeDigitized = 37522,
    kFlashPixVersion = 40960,
    kSubjectLocation = 41492,
    kFileSource = 41728,
    kSceneType = 41729,
    kCfaPattern = 41730,
    kImageUniqueId = 42016,
    kLensSpecification = 42034,
    kLensModel = 42036,
    kLensInfo = 50736,
};

enum GpsTag : uint32_t {
    kGpsVersionId = 0,
    kGpsLatitude = 2,
    kGpsLongitude = 4,
    kGpsAltitudeRef = 5,
    kGpsTimeStamp = 7,
    kGpsDestLatitude = 20,
    kGpsDestLongitude = 22,
    kGpsProcessingMethod = 27,
    kGpsAreaInformation = 28,
    kGpsDifferential = 30,
};

// The same number as kGpsLatitude; only the entry's directory tells them apart.
constexpr uint32_t kInteroperabilityVersion = 2;

bool readDateTime(const TagValue& value, KorvoDngDateTimeInfo& info, KorvoDngDateTimeStorageInfo& storage) {
    // Parsed into a local first, so that a malformed date leaves the earlier one alone.
    KorvoDngDateTime dateTime;
    if (!ParseDateTimeTag(value.stream, value.entry, dateTime)) return false;
    // Members are set one by one because the sub-seconds and the zone come from other tags, which
    // may already have been read.
    info.dateOnly = false;
    info.dateTime = dateTime;
    storage = {value.entry.offset, KorvoDngDateTimeFormat::Exif};
    return true;
}

bool readZone(const TagValue& value, KorvoDngDateTimeInfo& info) {
    constexpr int64_t kMinutesPerHour = 60;
    // The tag counts in hours: -5 becomes -300. The product is formed in 64 bits and then
    // saturated, so an absurd value cannot overflow. Reading moves the stream on, which lets a
    // second call take the next value.
    info.zoneMinutes = saturateToInt32(value.stream.getTagValue_INT32(value.entry.type) * kMinutesPerHour);
    return true;
}

// Cameras write 0 for a length or an aperture that they do not know.
void unsetIfZero(KorvoDngUrational& value) {
    if (value.isSet() && value.numerator == 0) value = {};
}

bool readLensInfo(const TagValue& value, Exif& exif) {
    if (!value.readExactly(exif.LensInfo)) return false;
    // A lens given as 24, 70, 0/1, 0/1 keeps its focal lengths and loses both apertures.
    std::ranges::for_each(exif.LensInfo, unsetIfZero);
    return true;
}

bool readComment(const TagValue& value, std::string& text) {
    ParseEncodedStringTag(value.stream, value.entry, text);
    return true;
}

bool readCfaPattern(const TagValue& value, Exif& exif) {
    constexpr uint32_t kHeaderSize = 2 * sizeof(uint16_t);
    // The count is in bytes: two 16-bit sizes and one byte a cell, so a 2 x 2 pattern has 8. A
    // count of up to 4 leaves no cells.
    if (value.entry.count <= kHeaderSize) return false;
    const uint32_t cols = value.stream.get_UINT16();
    const uint32_t rows = value.stream.get_UINT16();
    // Limits the sizes before they are multiplied and used as indices into CFAPattern. The fields
    // are written only after this test, so a tag refused here changes none of them.
    if (!isPatternSize(rows, cols) || value.entry.count != kHeaderSize + rows * cols) return false;
    exif.CFARepeatPatternRows = rows;
    exif.CFARepeatPatternCols = cols;
    // The cells come column by column: with 2 x 2, the second byte goes to row 1, column 0, and
    // the third to row 0, column 1.
    for (uint32_t col = 0; col < cols; ++col) {
        for (uint32_t row = 0; row < rows; ++row) exif.CFAPattern[row][col] = value.stream.get_UINT8();
    }
    return true;
}

bool readHexadecimalId(const TagValue& value, KorvoDngFingerPrint& out) {
    // Two digits for each byte; the tag has one more character, the closing NUL.
    constexpr uint32_t kDigits = 2 * sizeof out.bytes;
    if (!CheckTagType(value.entry, kTypeAscii) || !CheckTagCount(value.entry, kDigits + 1)) return false;
    std::string text;
    value.read(text);
    // The loop reads kDigits characters without looking at the length, so a shorter text must be
    // turned away here.
    if (text.size() != kDigits) return false;
    KorvoDngFingerPrint id;
    const char* digits = text.data();
    for (uint8_t& byte : id.bytes) {
        // Both digits must be consumed: for "1G" parsing stops after the 1, and the whole
        // identifier is refused with out unchanged.
        if (std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2) return false;
        digits += 2;
    }
    out = id;
    return true;
}

bool parseDateTag(const TagValue& value, Exif& exif) {
    switch (value.entry.code) {
        case kDateTimeOriginal:
            return readDateTime(value, exif.DateTimeOriginal, exif.DateTimeOriginalStorageInfo);
        case kDateTimeDigitized:
            return readDateTime(value, exif.DateTimeDigitized, exif.DateTimeDigitizedStorageInfo);
        case kTimeZoneOffset:
            // The first value belongs to the original date, the second, if there is one, to
            // DateTime. The order of the operands matters, since each reads the next value from
            // the stream.
            return readZone(value, exif.DateTimeOriginal) &&
                   (value.entry.count < 2 || readZone(value, exif.DateTime));
        case kSubSecTime: return value.read(exif.DateTime.subSeconds);
        case kSubSecTimeOriginal: return value.read(exif.DateTimeOriginal.subSeconds);
        case kSubSecTimeDigitized: return value.read(exif.DateTimeDigitized.subSeconds);
        default: return false;
    }
}

bool parseExposureTag(const TagValue& value, Exif& exif) {
    // Called only inside a matching case, so for other codes the stream stays in place and
    // parseLensTag can still read the value.
    const auto number = [&] { return value.stream.getTagValue_DOUBLE(value.entry.type); };
    switch (value.entry.code) {
        case kExposureTime: exif.setExposureTime(number(), true); return true;
        case kShutterSpeedValue: exif.setShutterSpeedValue(number()); return true;
        case kFNumber: exif.setFNumber(number()); return true;
        case kApertureValue: exif.setApertureValue(number()); return true;
        case kIsoSpeedRatings: return value.readLeading(exif.ISOSpeedRatings);
        case kSensitivityType: exif.SensitivityType = value.stream.get_UINT16(); return true;
        default: return false;
    }
}

bool parseLensTag(const TagValue& value, Exif& exif) {
    switch (value.entry.code) {
        case kSubjectDistance:
            value.read(exif.SubjectDistance);
            exif.ApproxFocusDistance = exif.SubjectDistance;
            return true;
        case kFocalLength:
            value.read(exif.FocalLength);
            if (exif.FocalLength.getReal64() <= 0) exif.FocalLength = {};
            return true;
        case kSubjectArea:
        case kSubjectLocation:
            // Two values are a point, three a circle and four a rectangle, so SubjectAreaCount is
            // needed to interpret the array. The limit also keeps the count within the size of
            // SubjectArea.
            if (!CheckTagCount(value.entry, 2, std::size(exif.SubjectArea))) return false;
            exif.SubjectAreaCount = value.entry.count;
            return value.readLeading(exif.SubjectArea);
        case kLensSpecification: return readLensInfo(value, exif);
        case kLensModel:
            value.read(exif.LensName);
            exif.LensNameWasReadFromExif = !exif.LensName.empty();
            return true;
        default: return false;
    }
}

}  // namespace

bool KorvoDngExif::parseTag(KorvoDngStream& stream, const TagEntry& entry, bool isMainIFD) {
    // Tried first for the raw image's directory, whatever its kind. A tag that is declined goes on
    // to the choice by directory.
    if (isMainIFD && parse_ifd0_main(stream, entry)) return true;
    switch (entry.parentCode) {
        // TIFF/EP puts in IFD0 what EXIF puts in a directory of its own.
        case DirectoryCode::Ifd0:
            // The first parser to accept ends the chain. parse_ifd0_main comes up again because
            // IFD0 may carry these tags even when the raw image is in another directory.
            return parse_ifd0(stream, entry) || parse_ifd0_main(stream, entry) ||
                   parse_ifd0_exif(stream, entry);
        case DirectoryCode::Exif: return parse_ifd0_exif(stream, entry);
        case DirectoryCode::Gps: return parse_gps(stream, entry);
        case DirectoryCode::Interoperability: return parse_interoperability(stream, entry);
        default: return false;
    }
}

bool KorvoDngExif::parse_ifd0(KorvoDngStream& stream, const TagEntry& entry) {
    const TagValue value = {stream, entry};
    switch (entry.code) {
        case kDateTime: return readDateTime(value, DateTime, DateTimeStorageInfo);
        case kCopyright: ParseDualStringTag(stream, entry, Copyright, Copyright2); return true;
        case kTiffEpStandardId: return value.readPackedBytes(TIFF_EP_StandardID);
        case kLensInfo: return readLensInfo(value, *this);
        default: return readPlainTag(kIfd0Tags, value, *this);
    }
}

bool KorvoDngExif::parse_ifd0_main(KorvoDngStream& stream, const TagEntry& entry) {
    return readPlainTag(kMainImageTags, {stream, entry}, *this);
}

bool KorvoDngExif::parse_ifd0_exif(KorvoDngStream& stream, const TagEntry& entry) {
    const TagValue value = {stream, entry};
    switch (entry.code) {
        case kBatteryLevel:
            // The tag exists as text and as a fraction; the entry's type decides which of the two
            // fields is filled, and the other stays as it was.
            return entry.type == kTypeAscii ? value.read(BatteryLevelA) : value.read(BatteryLevelR);
        case kExifVersion: return value.readPackedBytes(ExifVersion);
        case kFlashPixVersion: return value.readPackedBytes(FlashPixVersion);
        case kComponentsConfiguration: return value.readPackedBytes(ComponentsConfiguration);
        case kUserComment: return readComment(value, UserComment);
        case kFileSource: FileSource = stream.get_UINT8(); return true;
        case kSceneType: SceneType = stream.get_UINT8(); return true;
        case kCfaPattern: return readCfaPattern(value, *this);
        case kImageUniqueId: return readHexadecimalId(value, ImageUniqueID);
        default:
            // No code belongs to two of these groups, so at most one of them reads from the
            // stream.
            return readPlainTag(kExifTags, value, *this) || parseDateTag(value, *this) ||
                   parseExposureTag(value, *this) || parseLensTag(value, *this);
    }
}

bool KorvoDngExif::parse_gps(KorvoDngStream& stream, const TagEntry& entry) {
    const TagValue value = {stream, entry};
    // Signed fractions are allowed for the coordinates and the time stamp, but not for the tags in
    // kGpsRationalTags.
    const bool isRational = CheckTagType(entry, kTypeRational, kTypeSRational);
    const bool isComment = CheckTagType(entry, kTypeUndefined);
    switch (entry.code) {
        case kGpsVersionId: return value.readPackedBytes(GPSVersionID);
        case kGpsAltitudeRef: return value.read(GPSAltitudeRef);
        case kGpsDifferential: return value.read(GPSDifferential);
        // The type is tested before the read: a mismatch stops at the && and leaves the field and
        // the stream alone. The three fractions are degrees, minutes and seconds.
        case kGpsLatitude: return isRational && value.readExactly(GPSLatitude);
        case kGpsLongitude: return isRational && value.readExactly(GPSLongitude);
        case kGpsTimeStamp: return isRational && value.readExactly(GPSTimeStamp);
        case kGpsDestLatitude: return isRational && value.readExactly(GPSDestLatitude);
        case kGpsDestLongitude: return isRational && value.readExactly(GPSDestLongitude);
        case kGpsProcessingMethod: return isComment && readComment(value, GPSProcessingMethod);
        case kGpsAreaInformation: return isComment && readComment(value, GPSAreaInformation);
        default:
            // An entry has one type, so at most one of the two tables is searched.
            return (CheckTagType(entry, kTypeAscii) && readPlainTag(kGpsTextTags, value, *this)) ||
                   (CheckTagType(entry, kTypeRational) && readPlainTag(kGpsRationalTags, value, *this));
    }
}

bool KorvoDngExif::parse_interoperability(KorvoDngStream& stream, const TagEntry& entry) {
    const TagValue value = {stream, entry};
    if (entry.code == kInteroperabilityVersion) return value.readPackedBytes(InteroperabilityVersion);
    return readPlainTag(kInteroperabilityTags, value, *this);
}

}  // namespace korvo::dng
