/*
 * Encodes images that carry an ExifInfo and checks the APP1 segment that comes out, byte for byte
 * where the record is small and through exiftool where it is full. The image holds only a pointer
 * to the record, so a test can change the record between encodes and must keep it alive through
 * each. One test calls the record writer directly on an exactly sized block, and the last starts
 * from a record read out of a JPEG.
 */
#include <korvo/exif.h>

#include "encoding.h"
#include "foundation/jpeg_markers.h"
#include "foundation/owning.h"
#include "jpeg/encoder/exif_writer.h"

namespace korvo::test {
namespace {

Image imageWith(ExifInfo& exif, int height = 8) {
    Image image(KORVO_PIXEL_I420, 24, height);
    image.exif = &exif;
    return image;
}

// The first directory starts at 8 and holds two entries: the orientation, and a pointer to 38,
// which is 8 + 2 + 2 * 12 + 4. There the second directory holds only the white balance, 0.
TEST(ExifWriter, WritesAnOrientationAloneExactly) {
    ExifInfo exif = {.orientation = 6};
    const Bytes jpeg = encode(imageWith(exif));
    // clang-format off
    const Bytes expected = {
        'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
        2, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 38, 0, 0, 0, 0, 0, 0, 0,
        1, 0, 0x03, 0xA4, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // clang-format on
    EXPECT_EQ(segmentsOf(jpeg).at(2).payload, expected);

    // A progressive stream carries no APP1 at all, even with a record attached.
    const Bytes progressive = encode(with(imageWith(exif), &RawInfo::progressive));
    EXPECT_TRUE(payloadsOf(progressive, marker::kApp1).empty());
}

TEST(ExifWriter, KeepsAShortTextInItsEntryAndAmongTheData) {
    char make[] = "AB";
    const ExifInfo exif = {.make = make};
    // 44 is the least a record takes: a header of 8 and two directories of one entry, 2 + 12 + 4
    // each. The make adds an entry of 12 and its text of 3, counting the final zero.
    const GuardedBuffer tiff(44 + 12 + 3);
    ASSERT_EQ(__rav_CreateExif(tiff.data(), &exif), tiff.size());
    EXPECT_EQ(Bytes(&tiff[10], &tiff[22]), (Bytes{0x0F, 0x01, 2, 0, 3, 0, 0, 0, 'A', 'B', 0, 0}));
    // The data follow the first directory, which ends at 8 + 2 + 2 * 12 + 4 = 38.
    EXPECT_EQ(Bytes(&tiff[38], &tiff[41]), (Bytes{'A', 'B', 0}));
}

TEST(ExifWriter, IsReadBackByExiftoolFromEveryDestination) {
    // Larger than any staging block.
    const Bytes thumbnail = encode(Image(KORVO_PIXEL_I444, 104, 96, randomBytes(3 * 104 * 96)), 100);
    ASSERT_GT(thumbnail.size(), 33000u);
    char make[] = "Korvo Labs", model[] = "K1", method[] = "CELLID";
    ExifGpsInfo gps = {.latitudeRef = "S",
                       .latitude = {{12, 1}, {30, 1}, {0, 1}},
                       .longitudeRef = "E",
                       .longitude = {{100, 1}, {15, 1}, {0, 1}},
                       .altitudeRef = 1,
                       .altitude = {25, 2},
                       .timeStamp = {{3, 1}, {4, 1}, {5, 1}},
                       .processingMethod = method};
    ExifInfo exif = {
        .make = make,
        .model = model,
        .orientation = 8,
        .xResolution = {300, 1},
        .yResolution = {150, 1},
        .resolutionUnit = 2,
        .yCbCrPositioning = 1,
        .exposureTime = {1, 250},
        .flash = 9,
        .whiteBalance = 1,
        .focalLength = {43, 10},
        .isoSpeedRatings = 400,
        .fNumber = {18, 10},
        .thumbnail = {1, 104, 96, 6, uint32_t(thumbnail.size()), thumbnail.data(), {72, 1}, {73, 1}},
        .gps = &gps};
    const Image image = imageWith(exif, 512);
    const Bytes jpeg = encode(image);
    for (const auto other : {encodeToFile, encodeToCallback, encodeInParallel}) {
        EXPECT_TRUE(sameBytes(other(image, kQuality), jpeg));
    }
    const Bytes withoutExif = encode(Image(KORVO_PIXEL_I420, 24, 512));
    // The record may change only what precedes the quantization tables.
    EXPECT_TRUE(sameBytes(fromMarker(jpeg, marker::kDqt), fromMarker(withoutExif, marker::kDqt)));
    EXPECT_TRUE(sameBytes(run("exiftool -b -ThumbnailImage -", jpeg), thumbnail));

    // Fractions come back divided: 1/250 as 0.004, 43/10 as 4.3. Degrees and minutes become one
    // number, so 100 and 15 give 100.25.
    const std::string tags =
        "Korvo Labs,K1,8,300,150,2,1,0.004,1.8,400,9,4.3,1,"
        "S,12.5,E,100.25,1,12.5,03:04:05,CELLID,104,96,6,72,73,";
    const std::string listTags =
        "exiftool -a -n -T -EXIF:all --ThumbnailImage --ThumbnailOffset - | tr '\\t' ,";
    EXPECT_EQ(toText(run(listTags, jpeg)), tags + std::to_string(thumbnail.size()) + "\n");
}

TEST(ExifWriter, DatesTheImageByTheClock) {
    char anyDate[] = "1999:01:01 00:00:00";
    ExifInfo exif = {.dateTimeOriginal = anyDate};
    // The year comes first, so text order is date order, and a copy of the 1999 date would fail
    // the comparison below.
    const std::string dateTime = toText(run("exiftool -b -ModifyDate -", encode(imageWith(exif))));
    EXPECT_EQ(dateTime.size(), 19u);
    EXPECT_GT(dateTime, "2020");
}

TEST(ExifWriter, NeverOverflowsTheSegmentLength) {
    const Bytes filler(0x10000, 'x');
    // 8 is the segment's length field and Exif header, 44 the least record, and 30 the thumbnail's
    // directory of two entries, 2 + 2 * 12 + 4.
    constexpr uint32_t kLargestThumbnail = 0xFFFF - 8 - 44 - 30;
    ExifInfo exif = {.thumbnail = {.present = 1, .length = kLargestThumbnail, .data = filler.data()}};
    const auto segmentLength = [&] {
        return payloadsOf(encode(imageWith(exif)), marker::kApp1).at(0).size() + 2;
    };
    EXPECT_EQ(segmentLength(), 0xFFFFu);
    // One byte more and the thumbnail goes, together with its directory, while the encode still
    // succeeds.
    ++exif.thumbnail.length;
    EXPECT_EQ(segmentLength(), 8u + 44u);

    // A text that is too long is not dropped like the thumbnail: the whole encode fails.
    std::string make = toText(filler);
    exif.make = make.data();
    Image image = imageWith(exif);
    Output output;
    EXPECT_EQ(ZIRUDEROR_EncodeJpegToBuffer(&image, &output.data, &output.size, kQuality), 0);
    EXPECT_EQ(image.error, KORVO_ENCODE_OUT_OF_MEMORY);
}

// A record read from a JPEG does not know its white balance, so the encoder writes none, where 0 would say
// Auto whatever the source had.
TEST(ExifWriter, WritesNoWhiteBalanceThatTheRecordReadFromTheSourceLacks) {
    // The first case only repeats the orientation, so its source has no white balance. All three
    // must give the same output.
    for (const char* tags : {"-Orientation=6", "-ExifIFD:WhiteBalance=0", "-ExifIFD:WhiteBalance=1"}) {
        const Bytes source = run(std::string("exiftool -n -Orientation=6 ") + tags + " -", sampleJpeg(16, 8));
        const Owned<DecInfo, ZIRUDEROR_DestroyDecInfo> info(ZIRUDEROR_CreateDecInfo(
            KORVO_SOURCE_MEMORY, source.data(), int32_t(source.size()), KORVO_PIXEL_RGBA8888, 0));
        const Owned<ExifInfo, DRAVJ_DestroyExifInfo> exif(DRAVJ_CreatExifInfo(info.get()));
        ASSERT_TRUE(exif) << tags;
        const Bytes jpeg = encode(imageWith(*exif));
        // With -s3 only values are printed, so a white balance would show as a second line.
        EXPECT_EQ(toText(run("exiftool -n -s3 -Orientation -WhiteBalance -", jpeg)), "6\n") << tags;
    }
}

}  // namespace
}  // namespace korvo::test
