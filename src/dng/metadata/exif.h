// The EXIF, TIFF/EP, GPS and interoperability facts of a DNG file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dng/base/rational.h"
#include "dng/container/directory.h"
#include "dng/container/ifd.h"
#include "dng/metadata/records.h"

namespace korvo::dng {

// Fields are named as in the flat record, CPKorvoDngExif, which is filled from them by name.
struct KorvoDngExif {
    // Each takes the entry, whose value the stream stands at, if it is a sound tag of its kind. `parseTag`
    // picks among the others by the entry's directory; `isMainIFD` says that it is the raw image's.
    bool parseTag(KorvoDngStream& stream, const TagEntry& entry, bool isMainIFD);
    bool parse_ifd0(KorvoDngStream& stream, const TagEntry& entry);
    bool parse_ifd0_main(KorvoDngStream& stream, const TagEntry& entry);
    bool parse_ifd0_exif(KorvoDngStream& stream, const TagEntry& entry);
    bool parse_gps(KorvoDngStream& stream, const TagEntry& entry);
    bool parse_interoperability(KorvoDngStream& stream, const TagEntry& entry);

    // Fills gaps from related tags.
    void postParse();

    // Each stores the value with a small denominator, together with its APEX form. A value out of range
    // unsets both.
    void setExposureTime(double seconds, bool snap);
    void setFNumber(double fNumber);
    // The same from an APEX value, unless the plain value is known already.
    void setShutterSpeedValue(double value);
    void setApertureValue(double value);

    // The time as a camera would show it: the nearest standard shutter speed, or else a round number.
    static double getSnapExposureTime(double seconds);
    static KorvoDngUrational encodeFNumber(double fNumber);
    static double getFNumberToApertureValue(double fNumber);
    static double getFNumberToApertureValue(const KorvoDngUrational& fNumber);
    static double getApertureValueToFNumber(double value);

    // Descriptions and dates.
    std::string ImageDescription;
    std::string Make;
    std::string Model;
    std::string Software;
    std::string Artist;
    std::string Copyright;
    std::string Copyright2;
    std::string UserComment;
    KorvoDngDateTimeInfo DateTime;
    KorvoDngDateTimeStorageInfo DateTimeStorageInfo;
    KorvoDngDateTimeInfo DateTimeOriginal;
    KorvoDngDateTimeStorageInfo DateTimeOriginalStorageInfo;
    KorvoDngDateTimeInfo DateTimeDigitized;
    KorvoDngDateTimeStorageInfo DateTimeDigitizedStorageInfo;
    uint32_t TIFF_EP_StandardID = 0;
    uint32_t ExifVersion = 0;
    uint32_t FlashPixVersion = 0;

    // Exposure.
    KorvoDngUrational ExposureTime;
    KorvoDngUrational FNumber;
    KorvoDngSrational ShutterSpeedValue;
    KorvoDngUrational ApertureValue;
    KorvoDngSrational BrightnessValue;
    KorvoDngSrational ExposureBiasValue;
    KorvoDngUrational MaxApertureValue;
    KorvoDngUrational FocalLength;
    KorvoDngUrational DigitalZoomRatio;
    KorvoDngUrational ExposureIndex;
    KorvoDngUrational SubjectDistance;
    KorvoDngUrational Gamma;
    KorvoDngUrational BatteryLevelR;
    std::string BatteryLevelA;

    // Camera settings.
    uint32_t ExposureProgram = kNotGiven;
    uint32_t MeteringMode = kNotGiven;
    uint32_t LightSource = kNotGiven;
    uint32_t Flash = kNotGiven;
    uint32_t FlashMask = 0xFFFF;
    uint32_t SensingMethod = kNotGiven;
    uint32_t ColorSpace = kNotGiven;
    uint32_t FileSource = kNotGiven;
    uint32_t SceneType = kNotGiven;
    uint32_t CustomRendered = kNotGiven;
    uint32_t ExposureMode = kNotGiven;
    uint32_t WhiteBalance = kNotGiven;
    uint32_t SceneCaptureType = kNotGiven;
    uint32_t GainControl = kNotGiven;
    uint32_t Contrast = kNotGiven;
    uint32_t Saturation = kNotGiven;
    uint32_t Sharpness = kNotGiven;
    uint32_t SubjectDistanceRange = kNotGiven;
    uint32_t SelfTimerMode = kNotGiven;
    uint32_t ImageNumber = kNotGiven;
    uint32_t FocalLengthIn35mmFilm = 0;

    // Sensitivity.
    std::array<uint32_t, 3> ISOSpeedRatings{};
    uint32_t SensitivityType = 0;
    uint32_t StandardOutputSensitivity = 0;
    uint32_t RecommendedExposureIndex = 0;
    uint32_t ISOSpeed = 0;
    uint32_t ISOSpeedLatitudeyyy = 0;
    uint32_t ISOSpeedLatitudezzz = 0;

    // The picture and the sensor.
    uint32_t SubjectAreaCount = 0;
    std::array<uint32_t, 4> SubjectArea{};
    uint32_t ComponentsConfiguration = 0;
    KorvoDngUrational CompresssedBitsPerPixel;
    uint32_t PixelXDimension = 0;
    uint32_t PixelYDimension = 0;
    KorvoDngUrational FocalPlaneXResolution;
    KorvoDngUrational FocalPlaneYResolution;
    uint32_t FocalPlaneResolutionUnit = kNotGiven;
    uint32_t CFARepeatPatternRows = 0;
    uint32_t CFARepeatPatternCols = 0;
    CfaPattern CFAPattern = emptyCfaPattern();
    KorvoDngFingerPrint ImageUniqueID;

    // GPS. A version of 0 means that there is no position.
    uint32_t GPSVersionID = 0;
    std::string GPSLatitudeRef;
    std::array<KorvoDngUrational, 3> GPSLatitude;
    std::string GPSLongitudeRef;
    std::array<KorvoDngUrational, 3> GPSLongitude;
    uint32_t GPSAltitudeRef = kNotGiven;
    KorvoDngUrational GPSAltitude;
    std::array<KorvoDngUrational, 3> GPSTimeStamp;
    std::string GPSSatellites;
    std::string GPSStatus;
    std::string GPSMeasureMode;
    KorvoDngUrational GPSDOP;
    std::string GPSSpeedRef;
    KorvoDngUrational GPSSpeed;
    std::string GPSTrackRef;
    KorvoDngUrational GPSTrack;
    std::string GPSImgDirectionRef;
    KorvoDngUrational GPSImgDirection;
    std::string GPSMapDatum;
    std::string GPSDestLatitudeRef;
    std::array<KorvoDngUrational, 3> GPSDestLatitude;
    std::string GPSDestLongitudeRef;
    std::array<KorvoDngUrational, 3> GPSDestLongitude;
    std::string GPSDestBearingRef;
    KorvoDngUrational GPSDestBearing;
    std::string GPSDestDistanceRef;
    KorvoDngUrational GPSDestDistance;
    std::string GPSProcessingMethod;
    std::string GPSAreaInformation;
    std::string GPSDateStamp;
    uint32_t GPSDifferential = 0;
    KorvoDngUrational GPSHPositioningError;

    // Interoperability.
    std::string InteroperabilityIndex;
    uint32_t InteroperabilityVersion = 0;
    std::string RelatedImageFileFormat;
    uint32_t RelatedImageWidth = 0;
    uint32_t RelatedImageLength = 0;

    // The camera and its lens.
    std::string CameraSerialNumber;
    std::array<KorvoDngUrational, 4> LensInfo;
    std::string LensID;
    std::string LensMake;
    std::string LensName;
    std::string LensSerialNumber;
    bool LensNameWasReadFromExif = false;
    KorvoDngUrational ApproxFocusDistance;
    KorvoDngUrational FlashCompensation;
    std::string OwnerName;
    std::string Firmware;
    std::string Title;
    std::array<KorvoDngSrational, 4> LensDistortInfo;
};

}  // namespace korvo::dng
