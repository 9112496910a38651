/*
 * Checks how EXIF data and TIFF previews are read, from whole files, single segments and bare
 * directories. Files tagged by exiftool confirm the values against another writer, while hand-made
 * blocks place a cut, a wrong count or a loop at an exact byte. A file goes through a TestSource
 * and its decoder info to DRAVJ_CreatExifInfo, a segment straight to the buffer variant, and the
 * directory readers are called on offsets that SubDirectory looks up. A null result stands for a
 * file without usable EXIF data.
 */
#include "jpeg/decoder/header/exif_reader.h"
#include "support/failure_injection.h"
#include "support/jpeg_parts.h"
#include "support/log_capture.h"
#include "support/tiff_writer.h"

namespace korvo::test {
namespace {

using ExifPtr = Owned<ExifInfo, DRAVJ_DestroyExifInfo>;

constexpr uint16_t kOrientation = 0x0112;
constexpr uint32_t kShort = 3, kLong = 4;

Bytes exifSegment(const Bytes& tiff) {
    return jpegSegment(marker::kApp1, joined({toBytes("Exif"), {0, 0}, tiff}));
}

// The source and its decoder info are temporaries that end with this statement, so the tests look
// at a record whose input is already closed.
ExifPtr readExif(ByteSpan file, InputSourceType type = KORVO_SOURCE_MEMORY) {
    return ExifPtr(DRAVJ_CreatExifInfo(TestSource(file, type).open().get()));
}

ExifPtr readSegment(ByteSpan segment) {
    // The buffer has exactly the segment's size and is gone when the caller looks at the result,
    // so the record may not point into it.
    const GuardedBuffer bytes(segment);
    return ExifPtr(DRAVJ_CreatExifInfoUseExifBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
}

// With -n exiftool takes values as plain numbers, such as 8 for an orientation, and the last dash
// makes it read the image from standard input.
Bytes tagged(const std::string& tags) { return run("exiftool -n " + tags + " -", sampleJpeg(8, 8)); }

TEST(Exif, ReadsTheOrientationInBothByteOrdersFromEverySource) {
    for (const auto& [order, orientation, littleEndian] :
         {std::tuple("II", 8u, 1u), std::tuple("MM", 6u, 0u)}) {
        // The 20000 letters make the EXIF segment long, so that a source has to deliver it in more
        // than a small piece. The APP1 segment put before it has another identifier and must be
        // passed over.
        const Bytes image =
            tagged("-ExifByteOrder=" + std::string(order) + " -Orientation=" + std::to_string(orientation) +
                   " -Artist=" + std::string(20000, 'a'));
        const Bytes file = afterSoi(image, jpegSegment(marker::kApp1, toBytes("not the EXIF segment")));
        for (const InputSourceType type : kAllSourceTypes) {
            const ExifPtr exif = readExif(file, type);
            ASSERT_TRUE(exif);
            EXPECT_EQ(std::pair(exif->orientation, exif->byteOrder), std::pair(orientation, littleEndian));
        }
    }
}

// An orientation of 9 is handed on although EXIF defines 1 to 8; a LONG or a count other than one
// gives 0. The count 0x80000001 is there for overflow: times two bytes it is 0x100000002, which in
// 32 bits wraps to 2, the size of a single SHORT. The second directory gives a thumbnail length
// without an offset, which is not enough for a thumbnail.
TEST(Exif, TakesOnlyASingleShortAndDoesNotJudgeIt) {
    const std::pair<TiffField, uint32_t> cases[] = {
        {{kShort, {9}}, 9}, {{kLong, {6}}, 0}, {{kShort, {6, 6}}, 0}, {{kShort, {6, 6, 6}, 0x80000001}, 0}};
    for (const auto& [field, expected] : cases) {
        const TiffDirectory thumbnail = {{{0x0202, {kLong, {100}}}}};
        const ExifPtr exif = readSegment(exifSegment(writeTiff({{{{kOrientation, field}}}, thumbnail})));
        ASSERT_TRUE(exif);
        EXPECT_EQ(exif->orientation, expected);
        EXPECT_EQ(exif->thumbnail.present, 0u);
    }
}

TEST(Exif, ABlockThatIsCutShortGivesWhatItStillHolds) {
    // The header takes bytes 0 to 7, the entry count 8 and 9, the one entry 10 to 21 and the next
    // directory's offset the last four. Up to 8 bytes there is no directory and the result is
    // null, shown as -1. From 9 to 21 a record comes back without an orientation, and from 22 the
    // entry is whole.
    const Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0,
                        3,   0,   0, 0,  1, 0, 6, 0, 0, 0, 0,    0,    0};
    for (size_t size = 0; size <= tiff.size(); ++size) {
        const ExifPtr exif = readSegment(exifSegment(Bytes(tiff.begin(), tiff.begin() + size)));
        EXPECT_EQ(exif ? static_cast<int>(exif->orientation) : -1, size <= 8   ? -1
                                                                   : size < 22 ? 0
                                                                               : 6)
            << size;
    }
    // In the loop the segment's length always matched its shortened content. Here the segment
    // itself lacks its last byte and is refused, as is an identifier that does not end in two
    // zeros.
    const Bytes segment = exifSegment(tiff);
    EXPECT_FALSE(readSegment(ByteSpan(segment).first(segment.size() - 1)));
    EXPECT_FALSE(readSegment(jpegSegment(marker::kApp1, joined({toBytes("Exif"), {0, 1}, tiff}))));
}

TEST(Exif, IsReadFromASegmentThatEndsWithTheData) {
    const Bytes tiff = writeTiff({{{{kOrientation, {kShort, {6}}}}}});
    const ExifPtr exif = readExif(joined({markerBytes(marker::kSoi), exifSegment(tiff)}));
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->orientation, 6u);
}

TEST(Exif, LogsWhyThereIsNone) {
    const Bytes image = sampleJpeg(8, 8), start = markerBytes(marker::kSoi);
    // The logged length counts its own 2 bytes, 6 of identifier and 10 of content, which makes 18.
    // Without the last byte the file is shorter than that promise.
    const Bytes endsInExif = joined({start, exifSegment(Bytes(10))});
    // Ten zeros hold no byte order mark. Ten times 'I' begins with a good mark but lacks the 42
    // after it, so it gets as far as a later check. The outer function adds its own line in each
    // case.
    const std::pair<Bytes, const char*> cases[] = {
        {image, "[DRAVJ_GetExifInfo:18496]"},
        {joined({start, {0xFF}}), "[DRAVJ_GetExifInfo:18506]"},
        {{1, 2, 3}, "18465, [0] : 1, [1] : 2]"},
        {afterSoi(image, {0xFF, marker::kDqt, 0, 1}), "18532, length : 1]"},
        {afterSoi(image, jpegSegment(marker::kApp1, {1})), "18567, length : 3]"},
        {Bytes(endsInExif.begin(), endsInExif.end() - 1), "18561, length : 18, diff : "},
        {afterSoi(image, exifSegment(Bytes(10))), "[DRAVJ_ReadExifInfo:19466]"},
        {afterSoi(image, exifSegment(Bytes(10, 'I'))), "[DRAVJ_ReadExifInfo:19480]"},
    };
    for (const auto& [file, line] : cases) {
        const LogCapture log;
        EXPECT_FALSE(readExif(file));
        EXPECT_TRUE(log.contains(line) && log.contains("[DRAVJ_CreatExifInfo:4905]")) << line;
    }
    EXPECT_FALSE(DRAVJ_CreatExifInfo(nullptr));
    EXPECT_EQ(DRAVJ_DestroyExifInfo(nullptr), 0);
}

TEST(Exif, SurvivesTheFailureOfAnyAllocation) {
    TestSource source(tagged("-Orientation=3"), KORVO_SOURCE_PATH);
    // Opened before the failures begin, so that those hit the reading of the EXIF data alone. The
    // result must be null exactly when a failure struck, never a partly filled record.
    const DecInfoPtr info = source.open();
    failEachInTurn(
        Resource::Memory, [&] { return ExifPtr(DRAVJ_CreatExifInfo(info.get())); },
        [](const ExifPtr& exif, bool disturbed) { EXPECT_EQ(exif == nullptr, disturbed); });
}

// The TIFF block of a file, and the directory to which a tag of its first directory points.
struct SubDirectory {
    // The block starts after "Exif" and its two zeros, because TIFF offsets count from there, and
    // runs to the end of the file. It is initialised before the body, which needs size().
    SubDirectory(const Bytes& file, uint16_t tag)
        : block(std::ranges::search(file, toBytes("Exif")).end() + 2, file.end()) {
        const TiffView tiff = TiffView::byOrderMark(block).value();
        littleEndian = tiff.littleEndian();
        ExifField field = {};
        // The tag must be in the first directory, as finding it is what ends the loop.
        for (uint32_t index = 0; field.tag != tag; ++index) {
            DRAVJ_ReadExifField(block.data(), TiffView::entryOffset(tiff.firstDirectory(), index), size(),
                                littleEndian, &field);
        }
        offset = field.value;
    }

    uint32_t size() const { return static_cast<uint32_t>(block.size()); }

    Bytes block;
    int littleEndian;
    uint32_t offset;
};

// The cast comes before the division, so 1/8 gives 0.125 and not the integer 0. The auto parameter
// takes signed and unsigned fractions alike.
double valueOf(auto fraction) { return static_cast<double>(fraction.numerator) / fraction.denominator; }

TEST(ExifDirectories, GiveWhatAnotherToolWrote) {
    const Bytes file = tagged(
        "-ExposureTime=0.125 -FNumber=2.5 -ISO=400 '-DateTimeOriginal=2020:01:02 03:04:05' "
        "'-CreateDate=2021:01:02 03:04:05' -ShutterSpeedValue=4 -ExposureCompensation=-1.5 -ExifIFD:Flash=25 "
        "-FocalLength=35 -ColorSpace=1 -ExifImageWidth=640 -ExifImageHeight=480 -ExposureMode=2 "
        "-ExifIFD:WhiteBalance=1 -DigitalZoomRatio=3 -ExifVersion=0231 -GPSLatitudeRef=S -GPSLatitude=12.5 "
        "-GPSLongitudeRef=E -GPSLongitude=100.25 -GPSAltitudeRef=1 -GPSAltitude=7.5 -GPSTimeStamp=10:20:30 "
        "-GPSMapDatum=WGS-84 -GPSProcessingMethod=GPS -GPSDateStamp=2020:01:02");
    saveFuzzSeed("jpeg_header", file);
    const ExifPtr exif(allocateRecord<ExifInfo>().release());
    const SubDirectory photo(file, 0x8769), place(file, 0x8825);
    DRAVJ_ReadExifIFDInfo(photo.block.data(), photo.offset, photo.size(), photo.littleEndian, exif.get());
    // The shutter speed is stored as an APEX value: 4 seconds become -log2(4) = -2.
    EXPECT_EQ((std::vector{valueOf(exif->exposureTime), valueOf(exif->fNumber),
                           valueOf(exif->shutterSpeedValue), valueOf(exif->exposureBiasValue),
                           valueOf(exif->focalLength), valueOf(exif->digitalZoomRatio)}),
              (std::vector{0.125, 2.5, -2.0, -1.5, 35.0, 3.0}));
    EXPECT_EQ((std::vector{exif->isoSpeedRatings, exif->flash, exif->colorSpace, exif->pixelXDimension,
                           exif->pixelYDimension, exif->exposureMode, exif->whiteBalance}),
              (std::vector<uint32_t>{400, 25, 1, 640, 480, 2, 1}));
    // The version is four characters with no zero after them, so its length is given.
    EXPECT_EQ(toText({exif->exifVersion, 4}), "0231");
    EXPECT_STREQ(exif->dateTimeOriginal, "2020:01:02 03:04:05");
    EXPECT_STREQ(exif->dateTimeDigitized, "2021:01:02 03:04:05");

    // The reader fills a record that it is given, so the test allocates one and hands it over to
    // exif.
    ExifGpsInfo& gps = *(exif->gps = allocateRecord<ExifGpsInfo>().release());
    DRAVJ_ReadGpsIFDInfo(place.block.data(), place.offset, place.size(), place.littleEndian, &gps);
    // Angles are stored as degrees, minutes and seconds: 12.5 becomes 12 and 30, and the quarter
    // degree of 100.25 becomes 15 minutes.
    EXPECT_EQ((std::vector{valueOf(gps.latitude[0]), valueOf(gps.latitude[1]), valueOf(gps.longitude[1]),
                           valueOf(gps.altitude), valueOf(gps.timeStamp[2])}),
              (std::vector{12.0, 30.0, 15.0, 7.5, 30.0}));
    EXPECT_EQ(std::pair(gps.versionId[0], gps.altitudeRef), (std::pair<uint8_t, uint8_t>(2, 1)));
    // The processing method begins with an eight-byte character code, "ASCII" and three zeros, and
    // the text "GPS" follows it. Read as a string, the field ends at the first zero.
    EXPECT_EQ((std::vector<std::string>{gps.latitudeRef, gps.longitudeRef, gps.mapDatum, gps.processingMethod,
                                        gps.dateStamp}),
              (std::vector<std::string>{"S", "E", "WGS-84", "ASCII", "2020:01:02"}));
}

// Answers what DRAVJ_ReadTiffInfo does, and the offset that it found.
std::pair<int, int32_t> findPreview(const Bytes& file) {
    TestSource source(file, KORVO_SOURCE_PATH);
    const DecInfoPtr info = source.open();
    Pass pass(*info->source);
    const int answer = DRAVJ_ReadTiffInfo(info.get(), &pass.stream(), static_cast<uint32_t>(file.size()));
    return {answer, info->jpegOffset};
}

TEST(TiffPreview, IsFoundInTheFirstSubDirectory) {
    constexpr uint16_t kSubIfds = 0x014A, kJpegOffset = 0x0201;
    const Bytes preview = sampleJpeg(300, 300);
    const TiffDirectory holder = {.blocks = {{kJpegOffset, {preview}}}};
    // The preview lies in the first directory, in its one child, or in the first of two children
    // of which the second is empty.
    for (const TiffDirectory& first : {holder, TiffDirectory{.children = {{kSubIfds, {holder}}}},
                                       TiffDirectory{.children = {{kSubIfds, {holder, {}}}}}}) {
        const Bytes file = writeTiff({first}, true);
        const auto offset = static_cast<int32_t>(std::ranges::search(file, preview).begin() - file.begin());
        EXPECT_EQ(findPreview(file), std::pair(1, offset));
    }
    EXPECT_EQ(findPreview(preview), std::pair(0, 0));

    // The one entry, a sub-directory link, holds offset 8, which is the directory it stands in.
    // The answer is still 1, as for a TIFF file, but the preview offset stays 0. A plain JPEG
    // above gives 0 for both.
    const Bytes endless = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x4A, 0, 4, 0, 0, 0, 1, 0, 0, 0, 8};
    saveFuzzSeed("jpeg_header", endless);
    EXPECT_EQ(findPreview(endless), std::pair(1, 0));
}

// Every entry of the directory leads back to it. The walk stops going round, and reads on through the
// directory instead of seeking out each entry's directory only to refuse it.
TEST(TiffPreview, ManyLinksBackCostOnlyTheVisitsAllowed) {
    constexpr int kLinks = 4000;
    // The count is stored low byte first: 4000 is 0x0FA0, so A0 and then 0F.
    Bytes file = {'I', 'I', 42, 0, 8, 0, 0, 0, uint8_t(kLinks), uint8_t(kLinks >> 8)};
    for (int link = 0; link < kLinks; ++link) {
        const uint8_t entry[] = {0x4A, 0x01, 4, 0, 1, 0, 0, 0, 8, 0, 0, 0};
        file.insert(file.end(), std::begin(entry), std::end(entry));
    }
    // Four zero bytes end the directory: no other one follows.
    file.resize(file.size() + 4);
    saveFuzzSeed("jpeg_header", file);

    TestSource source(file, KORVO_SOURCE_PATH);
    const DecInfoPtr info = source.open();
    Pass pass(*info->source);
    EXPECT_EQ(DRAVJ_ReadTiffInfo(info.get(), &pass.stream(), static_cast<uint32_t>(file.size())), 1);
    // The file has 8 + 2 + 48000 + 4 = 48014 bytes, so the bound is about 1.5 million. Reading all
    // entries again for each link would take 192 million.
    EXPECT_LT(pass.stream().fetched, 32 * file.size());
}

}  // namespace
}  // namespace korvo::test
