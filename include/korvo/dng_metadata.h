/* The metadata of a DNG file as flat records, to be copied field by field. Their creator zeroes them. */
#pragma once

#include <korvo/dng.h>

/* The kinds of field. Besides texts proper, a text holds
 *   a rational:     "1/250", or "0/0" when the file has none;
 *   a date:         "2021-05-17T09:41:07+2:00", with the zone "-15:01" when the file has none;
 *   a date's place: "1,462", its format (1 for EXIF) and file offset, or "0,18446744073709551615".
 * An enumerated number that the file leaves out is -1. */
typedef char CPKorvoDngText[KORVO_DNG_TEXT_SIZE];
typedef int32_t CPKorvoDngNumber;
typedef uint8_t CPKorvoDngFlag;
typedef uint8_t CPKorvoDngPattern[64]; /* 8 rows of 8 colours; 255 outside the repeat */
typedef uint8_t CPKorvoDngId[16];

typedef struct CPKorvoDngMetadata {
    int32_t HasBaseOrientation;
    uint32_t BaseOrientation; /* not the TIFF value: quarter turns clockwise, plus 4 when mirrored */
    int32_t IsMakerNoteSafe;
    uint32_t ImageWidth; /* of the raw image */
    uint32_t ImageHeight;
    int32_t CropOriginX; /* the default crop, not clipped to the image */
    int32_t CropOriginY;
    int32_t CropWidth;
    int32_t CropHeight;
    uint8_t* MakerNote; /* owned; only a note that the file declares safe to copy */
    uint32_t MakerNoteSize;
    uint8_t* IPTCData; /* owned */
    uint32_t IPTCLength;
    uint64_t IPTCOffset; /* all ones when there is no block */
    CPKorvoDngId EmbeddedXMPDigest;
    int32_t XMPinSidecar;
    int32_t XMPisNewer;
    CPKorvoDngText SourceMIME;
} CPKorvoDngMetadata;

/* Releases the two blocks that the record owns, but not the record. Returns 0. */
KORVO_API int freeCPKorvoDngMetadata(CPKorvoDngMetadata* metadata);

/* Every field of CPKorvoDngExif in order. FIELD(kind, name) is a field of type CPKorvoDng<kind>, and
 * ENTRY(kind, name, index) one value of a list, in a field that has the index appended to its name. */
/* clang-format off */
#define KORVO_DNG_EXIF_FIELDS(FIELD, ENTRY) \
  FIELD(Text, ImageDescription) \
  FIELD(Text, Make) \
  FIELD(Text, Model) \
  FIELD(Text, Software) \
  FIELD(Text, Artist) \
  FIELD(Text, Copyright) \
  FIELD(Text, Copyright2) \
  FIELD(Text, UserComment) \
  FIELD(Text, DateTime) \
  FIELD(Text, DateTimeStorageInfo) \
  FIELD(Text, DateTimeOriginal) \
  FIELD(Text, DateTimeOriginalStorageInfo) \
  FIELD(Text, DateTimeDigitized) \
  FIELD(Text, DateTimeDigitizedStorageInfo) \
  FIELD(Number, TIFF_EP_StandardID) \
  FIELD(Number, ExifVersion) \
  FIELD(Number, FlashPixVersion) \
  FIELD(Text, ExposureTime) \
  FIELD(Text, FNumber) \
  FIELD(Text, ShutterSpeedValue) \
  FIELD(Text, ApertureValue) \
  FIELD(Text, BrightnessValue) \
  FIELD(Text, ExposureBiasValue) \
  FIELD(Text, MaxApertureValue) \
  FIELD(Text, FocalLength) \
  FIELD(Text, DigitalZoomRatio) \
  FIELD(Text, ExposureIndex) \
  FIELD(Text, SubjectDistance) \
  FIELD(Text, Gamma) \
  FIELD(Text, BatteryLevelR) \
  FIELD(Text, BatteryLevelA) \
  FIELD(Number, ExposureProgram) \
  FIELD(Number, MeteringMode) \
  FIELD(Number, LightSource) \
  FIELD(Number, Flash) \
  FIELD(Number, FlashMask) \
  FIELD(Number, SensingMethod) \
  FIELD(Number, ColorSpace) \
  FIELD(Number, FileSource) \
  FIELD(Number, SceneType) \
  FIELD(Number, CustomRendered) \
  FIELD(Number, ExposureMode) \
  FIELD(Number, WhiteBalance) \
  FIELD(Number, SceneCaptureType) \
  FIELD(Number, GainControl) \
  FIELD(Number, Contrast) \
  FIELD(Number, Saturation) \
  FIELD(Number, Sharpness) \
  FIELD(Number, SubjectDistanceRange) \
  FIELD(Number, SelfTimerMode) \
  FIELD(Number, ImageNumber) \
  FIELD(Number, FocalLengthIn35mmFilm) \
  ENTRY(Number, ISOSpeedRatings, 0) \
  ENTRY(Number, ISOSpeedRatings, 1) \
  ENTRY(Number, ISOSpeedRatings, 2) \
  FIELD(Number, SensitivityType) \
  FIELD(Number, StandardOutputSensitivity) \
  FIELD(Number, RecommendedExposureIndex) \
  FIELD(Number, ISOSpeed) \
  FIELD(Number, ISOSpeedLatitudeyyy) \
  FIELD(Number, ISOSpeedLatitudezzz) \
  FIELD(Number, SubjectAreaCount) \
  ENTRY(Number, SubjectArea, 0) \
  ENTRY(Number, SubjectArea, 1) \
  ENTRY(Number, SubjectArea, 2) \
  ENTRY(Number, SubjectArea, 3) \
  FIELD(Number, ComponentsConfiguration) \
  FIELD(Text, CompresssedBitsPerPixel) \
  FIELD(Number, PixelXDimension) \
  FIELD(Number, PixelYDimension) \
  FIELD(Text, FocalPlaneXResolution) \
  FIELD(Text, FocalPlaneYResolution) \
  FIELD(Number, FocalPlaneResolutionUnit) \
  FIELD(Number, CFARepeatPatternRows) \
  FIELD(Number, CFARepeatPatternCols) \
  FIELD(Pattern, CFAPattern) \
  FIELD(Id, ImageUniqueID) \
  FIELD(Number, GPSVersionID) \
  FIELD(Text, GPSLatitudeRef) \
  ENTRY(Text, GPSLatitude, 0) \
  ENTRY(Text, GPSLatitude, 1) \
  ENTRY(Text, GPSLatitude, 2) \
  FIELD(Text, GPSLongitudeRef) \
  ENTRY(Text, GPSLongitude, 0) \
  ENTRY(Text, GPSLongitude, 1) \
  ENTRY(Text, GPSLongitude, 2) \
  FIELD(Number, GPSAltitudeRef) \
  FIELD(Text, GPSAltitude) \
  ENTRY(Text, GPSTimeStamp, 0) \
  ENTRY(Text, GPSTimeStamp, 1) \
  ENTRY(Text, GPSTimeStamp, 2) \
  FIELD(Text, GPSSatellites) \
  FIELD(Text, GPSStatus) \
  FIELD(Text, GPSMeasureMode) \
  FIELD(Text, GPSDOP) \
  FIELD(Text, GPSSpeedRef) \
  FIELD(Text, GPSSpeed) \
  FIELD(Text, GPSTrackRef) \
  FIELD(Text, GPSTrack) \
  FIELD(Text, GPSImgDirectionRef) \
  FIELD(Text, GPSImgDirection) \
  FIELD(Text, GPSMapDatum) \
  FIELD(Text, GPSDestLatitudeRef) \
  ENTRY(Text, GPSDestLatitude, 0) \
  ENTRY(Text, GPSDestLatitude, 1) \
  ENTRY(Text, GPSDestLatitude, 2) \
  FIELD(Text, GPSDestLongitudeRef) \
  ENTRY(Text, GPSDestLongitude, 0) \
  ENTRY(Text, GPSDestLongitude, 1) \
  ENTRY(Text, GPSDestLongitude, 2) \
  FIELD(Text, GPSDestBearingRef) \
  FIELD(Text, GPSDestBearing) \
  FIELD(Text, GPSDestDistanceRef) \
  FIELD(Text, GPSDestDistance) \
  FIELD(Text, GPSProcessingMethod) \
  FIELD(Text, GPSAreaInformation) \
  FIELD(Text, GPSDateStamp) \
  FIELD(Number, GPSDifferential) \
  FIELD(Text, GPSHPositioningError) \
  FIELD(Text, InteroperabilityIndex) \
  FIELD(Number, InteroperabilityVersion) \
  FIELD(Text, RelatedImageFileFormat) \
  FIELD(Number, RelatedImageWidth) \
  FIELD(Number, RelatedImageLength) \
  FIELD(Text, CameraSerialNumber) \
  ENTRY(Text, LensInfo, 0) \
  ENTRY(Text, LensInfo, 1) \
  ENTRY(Text, LensInfo, 2) \
  ENTRY(Text, LensInfo, 3) \
  FIELD(Text, LensID) \
  FIELD(Text, LensMake) \
  FIELD(Text, LensName) \
  FIELD(Text, LensSerialNumber) \
  FIELD(Flag, LensNameWasReadFromExif) \
  FIELD(Text, ApproxFocusDistance) \
  FIELD(Text, FlashCompensation) \
  FIELD(Text, OwnerName) \
  FIELD(Text, Firmware) \
  FIELD(Text, Title) \
  ENTRY(Text, LensDistortInfo, 0) \
  ENTRY(Text, LensDistortInfo, 1) \
  ENTRY(Text, LensDistortInfo, 2) \
  ENTRY(Text, LensDistortInfo, 3)
/* clang-format on */

#define KORVO_DNG_DECLARE_FIELD(kind, name) CPKorvoDng##kind name;
#define KORVO_DNG_DECLARE_ENTRY(kind, name, index) CPKorvoDng##kind name##index;

typedef struct CPKorvoDngExif {
    KORVO_DNG_EXIF_FIELDS(KORVO_DNG_DECLARE_FIELD, KORVO_DNG_DECLARE_ENTRY)
} CPKorvoDngExif;

#undef KORVO_DNG_DECLARE_FIELD
#undef KORVO_DNG_DECLARE_ENTRY
