// The EXIF reader, seen through the flat record that callers get.
#include <gtest/gtest.h>

#include <cmath>

#include "dng/container/parsed_file.h"
#include "dng/metadata/flat_records.h"
#include "support/dng_writer.h"

namespace korvo::dng {
namespace {

using namespace test;

// Starts from a zeroed record and lets the library's own conversion fill it.
CPKorvoDngExif flatExifOf(const ParsedFile& file) {
    CPKorvoDngExif flat{};
    convertExifClass2Struct(&flat, &file.mExif);
    return flat;
}

// Hangs the directory below an otherwise empty IFD0, by default as the EXIF directory. No DNG
// version is needed, since the walk reads EXIF from any TIFF it accepts.
CPKorvoDngExif flatExifOf(const TiffDirectory& directory, uint16_t pointer = tag::kExifIfd) {
    TiffDirectory root;
    root.children[pointer] = {directory};
    return flatExifOf(ParsedFile(root));
}

// exiftool knows which tag each name stands for, so this checks the tables of tag numbers too.
TEST(DngExif, ReadsWhatAnotherToolWrites) {
    // Each row pairs what exiftool is told to write with one field of the flat record.
    // TimeZoneOffset gives -7 for the original date and 2 for the modified one; -15:01 stands for
    // an unknown zone. ExifVersion holds the four characters 0230 as one number, 0x30323330 =
    // 808596272. Byte 14 of the unique ID is eE, 238. ImageNumber leaves SubjectDistanceRange
    // unset, which reads as -1. Angles are split, so 48.5 degrees has 30/1 as its minutes.
    const struct {
        const char* assignment;
        std::string (*field)(const CPKorvoDngExif&);
        const char* expected;
    } cases[] = {
#define TEXT(name) [](const CPKorvoDngExif& exif) { return std::string(exif.name); }
#define NUMBER(name) [](const CPKorvoDngExif& exif) { return std::to_string(exif.name); }
        {"ImageDescription=Harbour", TEXT(ImageDescription), "Harbour"},
        {"Model=Mk2", TEXT(Model), "Mk2"},
        {"Software=Fw3", TEXT(Software), "Fw3"},
        {"Artist=Ada", TEXT(Artist), "Ada"},
        {"Copyright=Ben", TEXT(Copyright), "Ben"},
        {"UserComment=Windy", TEXT(UserComment), "Windy"},
        {"ModifyDate='2021:05:17 09:41:07'", TEXT(DateTime), "2021-05-17T09:41:07+2:00"},
        {"DateTimeOriginal='2020:01:02 03:04:05'", TEXT(DateTimeOriginal), "2020-01-02T03:04:05-7:00"},
        {"TimeZoneOffset='-7 2'", TEXT(DateTimeDigitized), "0000-00-00T00:00:00-15:01"},
        {"ExifVersion=0230", NUMBER(ExifVersion), "808596272"},
        {"ExposureTime=0.004", TEXT(ExposureTime), "1/250"},
        {"FNumber=2.8", TEXT(FNumber), "28/10"},
        {"BrightnessValue=-1.5", TEXT(BrightnessValue), "-3/2"},
        {"ExposureCompensation=-0.5", TEXT(ExposureBiasValue), "-1/2"},
        {"FocalLength=4.5", TEXT(FocalLength), "9/2"},
        {"DigitalZoomRatio=1.5", TEXT(DigitalZoomRatio), "3/2"},
        {"SubjectDistance=2.5", TEXT(ApproxFocusDistance), "5/2"},
        {"Gamma=2.2", TEXT(Gamma), "11/5"},
        {"ExposureProgram=3", NUMBER(ExposureProgram), "3"},
        {"MeteringMode=5", NUMBER(MeteringMode), "5"},
        {"LightSource=21", NUMBER(LightSource), "21"},
        {"Flash=25", NUMBER(Flash), "25"},
        {"ColorSpace=65535", NUMBER(ColorSpace), "65535"},
        {"FileSource=3", NUMBER(FileSource), "3"},
        {"CustomRendered=6", NUMBER(CustomRendered), "6"},
        {"ExposureMode=2", NUMBER(ExposureMode), "2"},
        {"WhiteBalance=1", NUMBER(WhiteBalance), "1"},
        {"SceneCaptureType=4", NUMBER(SceneCaptureType), "4"},
        {"GainControl=3", NUMBER(GainControl), "3"},
        {"Contrast=2", NUMBER(Contrast), "2"},
        {"Saturation=1", NUMBER(Saturation), "1"},
        {"Sharpness=0", NUMBER(Sharpness), "0"},
        {"ImageNumber=77", NUMBER(SubjectDistanceRange), "-1"},
        {"FocalLengthIn35mmFormat=27", NUMBER(FocalLengthIn35mmFilm), "27"},
        {"ISO='100 200'", NUMBER(ISOSpeedRatings1), "200"},
        {"SubjectArea='10 20 30'", NUMBER(SubjectArea2), "30"},
        {"ExifImageHeight=480", NUMBER(PixelYDimension), "480"},
        {"FocalPlaneYResolution=1200", TEXT(FocalPlaneYResolution), "1200/1"},
        {"ImageUniqueID=00112233445566778899aAbBcCdDeEfF", NUMBER(ImageUniqueID[14]), "238"},
        {"SerialNumber=S1", TEXT(CameraSerialNumber), "S1"},
        {"OwnerName=Cy", TEXT(OwnerName), "Cy"},
        {"LensInfo='24 70 0 4'", TEXT(LensInfo2), "0/0"},
        {"LensMake=Glass", TEXT(LensMake), "Glass"},
        {"LensModel=Zoom", TEXT(LensName), "Zoom"},
        {"LensSerialNumber=L2", TEXT(LensSerialNumber), "L2"},
        {"GPSLatitude=48.5", TEXT(GPSLatitude1), "30/1"},
        {"GPSLongitudeRef=W", TEXT(GPSLongitudeRef), "W"},
        {"GPSAltitude=12.5", TEXT(GPSAltitude), "25/2"},
        {"GPSAltitudeRef=1", NUMBER(GPSAltitudeRef), "1"},
        {"GPSTimeStamp=08:09:10", TEXT(GPSTimeStamp2), "10/1"},
        {"GPSSpeed=7", TEXT(GPSSpeed), "7/1"},
        {"GPSImgDirection=90", TEXT(GPSImgDirection), "90/1"},
        {"GPSMapDatum=WGS-84", TEXT(GPSMapDatum), "WGS-84"},
        {"GPSDestLongitude=3.25", TEXT(GPSDestLongitude1), "15/1"},
        {"GPSProcessingMethod=CELL", TEXT(GPSProcessingMethod), "CELL"},
        {"GPSDateStamp=2021:05:17", TEXT(GPSDateStamp), "2021:05:17"},
        {"GPSHPositioningError=5", TEXT(GPSHPositioningError), "5/1"},
        {"InteropIndex=R98", TEXT(InteroperabilityIndex), "R98"},
        {"RelatedImageHeight=33", NUMBER(RelatedImageLength), "33"},
#undef TEXT
#undef NUMBER
    };
    // With -n, exiftool takes values as raw numbers and not as their descriptions, so Flash=25 is
    // stored as 25.
    std::string command = "exiftool -q -m -n";
    // All assignments go into one command, so the tool runs once per byte order and not once per
    // case. The quotes inside some assignments keep values with spaces together.
    for (const auto& c : cases) command += std::string(" -EXIF:") + c.assignment;
    for (const bool bigEndian : {false, true}) {
        const DngFile source = {.raw = randomSamples(4, 4), .storage = {.bigEndian = bigEndian}};
        // The two dashes make exiftool read the DNG from standard input and write the result to
        // standard output.
        const CPKorvoDngExif exif = flatExifOf(ParsedFile(run(command + " -o - -", source.write())));
        for (const auto& c : cases) EXPECT_EQ(c.field(exif), c.expected) << c.assignment;
    }
}

TEST(DngExif, SnapsExposureTimesToWhatACameraShows) {
    // The APEX value is -log2 of the snapped time, not of the seconds given: 1/256 snaps to 1/250
    // and yields log2(250) = 7.965784, not 8. In the same way 0.0145, about 1/69, becomes 1/70.
    // The last four rows leave out time and apex, which are then default values: times too short,
    // too long or not a number must leave the record untouched. For 1e-320 even the reciprocal
    // overflows to infinity.
    const struct {
        double seconds;
        KorvoDngUrational time;
        KorvoDngSrational apex;
    } cases[] = {
        {0.004, {1, 250}, {7965784, 1000000}},
        {1.0 / 256, {1, 250}, {7965784, 1000000}},
        {1.0 / 32, {1, 30}, {4906891, 1000000}},
        {0.0145, {1, 70}, {6129283, 1000000}},
        {1.0 / 17000, {1, 17000}, {14053247, 1000000}},
        {0.3, {3, 10}, {1736966, 1000000}},
        {0.5, {1, 2}, {1, 1}},
        {1, {1, 1}, {0, 1}},
        {2.5, {25, 10}, {-1321928, 1000000}},
        {127.6, {128, 1}, {-7, 1}},
        {1e-5},
        {1e-320},
        {40000},
        {NAN},
    };
    for (const auto& [seconds, time, apex] : cases) {
        KorvoDngExif exif;
        exif.setExposureTime(seconds, true);
        EXPECT_EQ(exif.ExposureTime, time) << seconds;
        EXPECT_EQ(exif.ShutterSpeedValue, apex) << seconds;
    }
}

TEST(DngExif, DerivesEachExposureValueFromTheOther) {
    constexpr uint16_t kFNumber = 33437, kShutterSpeedValue = 37377, kApertureValue = 37378;
    TiffDirectory tags =
        TiffDirectory().set(kShutterSpeedValue, kTypeSRational, {6}).set(kApertureValue, kTypeRational, {7});
    // The shutter value 6 means 2^-6 = 1/64 second, which snaps to 1/60.
    EXPECT_STREQ(flatExifOf(tags).ExposureTime, "1/60");
    // The aperture value 7 means an f-number of 2^(7/2) = 11.3, shown as 11.
    EXPECT_STREQ(flatExifOf(tags).FNumber, "11/1");
    // Once the f-number is there it wins over the stored aperture value 7: 2 * log2(2.8) =
    // 2.970854.
    EXPECT_STREQ(flatExifOf(tags.set(kFNumber, kTypeRational, {2.8})).ApertureValue, "2970854/1000000");
    const CPKorvoDngExif fast = flatExifOf(tags.set(kFNumber, kTypeRational, {0.95}));
    EXPECT_STREQ(fast.FNumber, "95/100");
    // 2 * log2(0.95) is negative, which an unsigned rational cannot hold, so the aperture value
    // stays unset.
    EXPECT_STREQ(fast.ApertureValue, "0/0");
}

TEST(DngExif, FallsBackOnRelatedTags) {
    constexpr uint16_t kIso = 34855, kSensitivityType = 34864, kStandardOutput = 34865, kRecommended = 34866,
                       kDateTimeOriginal = 36867, kExposureIndex = 41493;
    // An ISO of 0 or 65535, the most a short can hold, sends the reader to the tag that the
    // sensitivity type names: type 2 to the 400, type 5 to the 300. Type 8 names none, so the
    // exposure index of 50.5 is rounded to 51. Type 3 finds neither of the two tags useful and
    // 65535 stays. A plain 100 is never replaced.
    const struct {
        double iso;
        double type;
        int expected;
    } cases[] = {{0, 2, 400}, {65535, 5, 300}, {0, 8, 51}, {65535, 3, 65535}, {100, 2, 100}};
    for (const auto& [iso, type, expected] : cases) {
        TiffDirectory tags;
        tags.set(kIso, kTypeShort, {iso})
            .set(kSensitivityType, kTypeShort, {type})
            .set(kExposureIndex, kTypeRational, {50.5});
        tags.set(kStandardOutput, kTypeLong, {300}).set(kRecommended, kTypeLong, {400});
        EXPECT_EQ(flatExifOf(tags).ISOSpeedRatings0, expected) << iso << " " << type;
    }

    const CPKorvoDngExif dated =
        flatExifOf(TiffDirectory().setText(kDateTimeOriginal, "2020:01:02 03:04:05"));
    // The date is taken from DateTimeOriginal, as there is no other. No zone is given either,
    // hence -15:01.
    EXPECT_STREQ(dated.DateTime, "2020-01-02T03:04:05-15:01");
    // Only the date is borrowed, not the record of where it was stored: the number here is 2^64 -
    // 1, while the original date has an entry of its own.
    EXPECT_STREQ(dated.DateTimeStorageInfo, "0,18446744073709551615");
    EXPECT_EQ(std::string(dated.DateTimeOriginalStorageInfo, 2), "1,");

    const CPKorvoDngExif nowhere =
        flatExifOf(TiffDirectory().set(0, kTypeByte, {2, 3, 0, 0}).setText(18, "WGS-84"), tag::kGpsIfd);
    // The directory has a version but no position, and the version is dropped then. The map datum
    // is still read.
    EXPECT_EQ(nowhere.GPSVersionID, 0);
    EXPECT_STREQ(nowhere.GPSMapDatum, "WGS-84");
}

TEST(DngExif, RefusesMalformedValuesAndCutsLongTexts) {
    constexpr uint16_t kCfaPattern = 41730, kImageUniqueId = 42016, kLensModel = 42036;
    TiffDirectory tags;
    // The bytes are two little-endian shorts, 2 columns and 3 rows, and then 2 * 3 = 6 cells.
    tags.set(kCfaPattern, kTypeUndefined, {2, 0, 3, 0, 1, 2, 3, 4, 5, 6})
        .setText(kLensModel, std::string(300, 'z'));
    // 32 characters as required, but G is no hex digit. The whole ID is refused, so its first byte
    // is 0 and not 0x11.
    tags.setText(kImageUniqueId, std::string(31, '1') + "G");
    const CPKorvoDngExif exif = flatExifOf(tags);
    EXPECT_EQ(exif.CFARepeatPatternRows, 3);
    // The flat array has 8 cells per row, so index 8 starts row 1. The file's cells run through
    // the rows first, 1, 2, 3 and then 4, 5, 6, which gives row 1 the second and the fifth. 255
    // marks a cell outside the pattern.
    EXPECT_EQ(Bytes(exif.CFAPattern + 8, exif.CFAPattern + 11), (Bytes{2, 5, 255}));
    EXPECT_EQ(exif.ImageUniqueID[0], 0);
    EXPECT_EQ(exif.LensName, std::string(255, 'z'));
    // Two by two needs 4 cells, but 5 follow, so the pattern is refused as a whole.
    EXPECT_EQ(
        flatExifOf(tags.set(kCfaPattern, kTypeUndefined, {2, 0, 2, 0, 1, 2, 3, 4, 5})).CFARepeatPatternRows,
        0);
}

}  // namespace
}  // namespace korvo::dng
