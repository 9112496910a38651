// The metadata and size queries, on generated files and on real ones.
#include <map>
#include <sstream>

#include "dng/api/fixtures.h"
#include "dng/buffer_api.h"
#include "dng/decoder.h"
#include "support/dng_errors.h"
#include "support/jpeg.h"

namespace korvo::dng {
namespace {

using namespace test;

constexpr uint16_t kXmp = 700, kIptc = 33723, kMakerNote = 37500, kMakerNoteSafety = 50741;

// Tests often pass a temporary file, which lasts to the end of the full expression, so they finish
// with the decoder in that same expression.
KorvoDngDecoder decoderOver(ByteSpan file) { return {charsOf(file), static_cast<uint32_t>(file.size())}; }

// Owns the blocks that a parse hands out through the C struct. The base is zeroed first, so the
// destructor finds null pointers for the blocks that the parse did not fill.
struct Metadata : CPKorvoDngMetadata {
    explicit Metadata(ByteSpan file) : CPKorvoDngMetadata{} {
        isDng = decoderOver(file).parseMetadata(this, &defaults, &exif);
    }
    // A copy would hold the same block pointers, and both destructors would free them.
    Metadata(const Metadata&) = delete;
    ~Metadata() { freeCPKorvoDngMetadata(this); }

    CPKorvoDngExif defaults{};
    CPKorvoDngExif exif{};
    bool isDng;
};

// The metadata is parsed twice, first without and then with the tag that declares the maker note
// safe to copy.
TEST(DngMetadata, DescribesTheMainImageAndCopiesItsBlocks) {
    DngFile source = sampleDng();
    source.inSubIfd = true;
    // The origin of 2.5 is expected back rounded to 3. The width of 4000 is expected as declared,
    // although the image is only 48 wide.
    setCrop(source, 10, 2.5, 4000, 20);
    // Orientation 6, a quarter turn clockwise in TIFF, is expected back as base orientation 1, not
    // under the tag's own number.
    source.tags.set(tag::kOrientation, kTypeShort, {6}).setText(tag::kMake, "Korvo");
    // The IPTC block is stored as longs, so its text depends on byte order: in a little-endian
    // file 0x64636261 is the bytes 61 62 63 64, "abcd", and the second long gives "efgh".
    source.tags.setBytes(kMakerNote, toBytes("a private note"))
        .set(kIptc, kTypeLong, {0x64636261, 0x68676665});
    EXPECT_EQ(Metadata(source.write()).MakerNote, nullptr) << "not declared safe to copy";

    source.tags.set(kMakerNoteSafety, kTypeShort, {1});
    const Bytes file = source.write();
    saveFuzzSeed("dng_metadata", file);
    const Metadata metadata(file);
    ASSERT_TRUE(metadata.isDng);
    EXPECT_EQ(std::pair(metadata.HasBaseOrientation, metadata.BaseOrientation), std::pair(1, 1U));
    EXPECT_EQ(std::pair(metadata.ImageWidth, metadata.ImageHeight), std::pair(48U, 36U));
    EXPECT_EQ(std::pair(metadata.CropOriginY, metadata.CropWidth), std::pair(3, 4000));
    EXPECT_EQ(toText({metadata.MakerNote, metadata.MakerNoteSize}), "a private note");
    EXPECT_EQ(toText({metadata.IPTCData, metadata.IPTCLength}), "abcdefgh");
    // The offset counts from the start of the file, so the block can also be found there without
    // the copy.
    EXPECT_EQ(toText(ByteSpan(file).subspan(metadata.IPTCOffset, 8)), "abcdefgh");
    EXPECT_STREQ(metadata.exif.Make, "Korvo");
    EXPECT_STREQ(metadata.defaults.Make, "");
}

// The cap holds for the area and for each side. 30000 x 7501 is 225,030,000 pixels and refused,
// 30000 x 7500 is 225,000,000 and accepted, and 30001 x 10 is refused for its width alone.
TEST(DngMetadata, NoSizeBeyondThePixelCapOrTheDataIsReported) {
    // Callers allocate their pictures by these sizes before anything is decoded.
    DngFile image = sampleDng(), crop = sampleDng(), fits = sampleDng();
    image.rawTags.set(tag::kImageWidth, kTypeLong, {30000}).set(tag::kImageLength, kTypeLong, {7501});
    setCrop(crop, 0, 0, 30001, 10);
    setCrop(fits, 0, 0, 30000, 7500);
    for (const auto& [source, valid] : {std::pair(image, 0), {crop, 0}, {fits, 1}}) {
        const Bytes file = source.write();
        DngMetaDataSummary fast{}, full{};
        // The same file is parsed from memory and then from a path. Only the `valid` fields are
        // compared, since both entry points must judge the file alike.
        KDngParseMetaDataBA(charsOf(file), sizeOf(file), &fast);
        KDngParseMetaData(TempFile(file).path().c_str(), &full);
        EXPECT_EQ(std::pair(fast.valid, full.valid), std::pair(valid, valid)) << fast.cropWidth;
    }

    // Holds 4 x 3 samples but claims a width of 30001. Three rows of that are only 90,003 pixels,
    // so it is the side that breaks the cap.
    TiffDirectory pastCap = imageDirectory(randomSamples(4, 3, 3, 8), {.bits = 8}, kSubFilePreview, 2);
    pastCap.set(tag::kImageWidth, kTypeLong, {30001});
    // A JPEG preview is read as it is stored, which its few bytes could not be at the size it claims.
    const Bytes jpeg = sampleJpeg(40, 24);
    // 15000 x 15000 is exactly the 225,000,000 pixels that the cap allows, so only the check
    // against the stored bytes can refuse this preview.
    TiffDirectory pastData =
        imageDirectory(randomSamples(40, 24, 3, 8), {.bits = 8}, kSubFilePreview, kPhotometricYCbCr);
    // One strip of 15000 rows keeps the directory consistent with its single offset and byte
    // count, which now describe the JPEG in place of the random samples.
    pastData.set(tag::kCompression, kTypeShort, {kCompressionJpeg})
        .set(tag::kImageWidth, kTypeLong, {15000})
        .set(tag::kImageLength, kTypeLong, {15000})
        .set(tag::kRowsPerStrip, kTypeLong, {15000})
        .set(tag::kStripByteCounts, kTypeLong, {double(jpeg.size())})
        .blocks[tag::kStripOffsets] = {jpeg};
    // Any other preview is developed from the raw image, which here claims more than its bytes could hold.
    const TiffDirectory developed =
        imageDirectory(randomSamples(4, 3, 3, 8), {.bits = 8}, kSubFilePreview, 2);
    for (const auto& [preview, rawPastData] :
         {std::pair(pastCap, false), {pastData, false}, {developed, true}}) {
        image = sampleDng();
        // For the developed preview the claim moves to the raw image, again at the cap and not
        // above it. The other two cases keep a readable raw image, so their refusal comes from the
        // preview.
        if (rawPastData)
            image.rawTags.set(tag::kImageWidth, kTypeLong, {15000})
                .set(tag::kImageLength, kTypeLong, {15000});
        image.tags.children[tag::kSubIfds] = {preview};
        const Bytes file = image.write();
        saveFuzzSeed("dng_decode", file);
        // Starting from 9 shows that a refused query writes zeros, where variables that began as 0
        // would hide an untouched output.
        int width = 9, height = 9;
        EXPECT_EQ(parseDNGPreviewImageBuffer2(charsOf(file), sizeOf(file), &width, &height),
                  KORVO_DNG_UNAVAILABLE);
        EXPECT_EQ(std::pair(width, height), std::pair(0, 0));
    }
}

// Callers size their pictures by the answer, before the raw image is read.
TEST(DngMetadata, TheSizeQueryRefusesARawImageThatCouldNotBeRead) {
    DngFile pastCap = sampleDng(), pastData = sampleDng();
    // The same two limits as for previews: one image just above the pixel cap, the other at the
    // cap but far beyond its few stored bytes.
    pastCap.rawTags.set(tag::kImageWidth, kTypeLong, {30000}).set(tag::kImageLength, kTypeLong, {7501});
    pastData.rawTags.set(tag::kImageWidth, kTypeLong, {15000}).set(tag::kImageLength, kTypeLong, {15000});
    for (const DngFile& source : {pastCap, pastData}) {
        const Bytes file = source.write();
        saveFuzzSeed("dng_decode", file);
        decInfo info{};
        // A raw image that is refused here is a format error, while the preview query above
        // answers that nothing is available.
        EXPECT_EQ(parseDNGImageBuffer(charsOf(file), sizeOf(file), &info), KORVO_DNG_ERROR_BAD_FORMAT);
        EXPECT_EQ(std::pair(info.width, info.height), std::pair(0U, 0U));
    }
}

TEST(DngMetadata, TheSizeQueryReportsTheLevels) {
    DngFile source = sampleDng();
    // A pattern of 2 rows by 3 columns, with its levels listed row by row, so the 6 belongs to row
    // 1, column 2.
    source.rawTags.set(tag::kBlackLevelRepeatDim, kTypeShort, {2, 3})
        .set(tag::kBlackLevel, kTypeShort, {1, 2, 3, 4, 5, 6});
    source.rawTags.set(tag::kWhiteLevel, kTypeShort, {4000});
    decInfo info{};
    ASSERT_TRUE(decoderOver(source.write()).parseSize(&info));
    EXPECT_EQ((std::vector{info.samplesPerPixel, info.fileBlackRepeatRows, info.fileBlackRepeatCols}),
              (std::vector{1U, 2U, 3U}));
    // The table has a fixed stride of 8 columns with 4 slots each, however small the pattern is:
    // row 1, column 2 lies at (1 * 8 + 2) * 4 = 40.
    EXPECT_EQ(info.fileBlackLevel[(1 * 8 + 2) * 4], 6);
    EXPECT_EQ(info.fileWhiteLevel[0], 4000);
}

TEST(DngMetadata, APlainTiffHasExifAndXmpButNoSummary) {
    TiffDirectory tags = TiffDirectory().setText(tag::kMake, "Scanner");
    CPKorvoDngExif exif{};
    // Starting from -1 shows that a query which finds no XMP sets both outputs to 0.
    long long offset = -1;
    int size = -1;
    EXPECT_FALSE(decoderOver(writeTiff({tags})).parseXMPInfo(&offset, &size, &exif));
    EXPECT_EQ(std::pair(offset, size), std::pair(0LL, 0));
    EXPECT_TRUE(decoderOver(writeTiff({tags})).parseExifInfo(&exif));
    EXPECT_STREQ(exif.Make, "Scanner");

    // `setBytes` changes `tags` itself, so the damaged count below applies to the XMP field added
    // here.
    const Bytes file = writeTiff({tags.setBytes(kXmp, toBytes("<x:xmpmeta/>"), kTypeByte)});
    ASSERT_TRUE(decoderOver(file).parseXMPInfo(&offset, &size, &exif));
    EXPECT_EQ(toText(ByteSpan(file).subspan(offset, size)), "<x:xmpmeta/>");
    // A count of 2^31 is one more than the `int` size can hold. It must end as an error, not as a
    // negative size.
    tags.fields[kXmp].claimedCount = 0x80000000;
    EXPECT_EQ(errorOf([&] { decoderOver(writeTiff({tags})).parseXMPInfo(&offset, &size, &exif); }),
              KORVO_DNG_ERROR_BAD_FORMAT);

    // A file that cannot be opened and an empty buffer leave the summary as it was, so the 7
    // survives both. Only the plain TIFF, which is really parsed, sets `valid` to 0.
    DngMetaDataSummary summary = {.valid = 7};
    EXPECT_EQ(KDngParseMetaData("/no/such/file", &summary), KORVO_DNG_ERROR_OPEN_FILE);
    EXPECT_EQ(KDngParseMetaDataBA(charsOf(file), 0, &summary), 0);
    EXPECT_EQ(summary.valid, 7);
    EXPECT_EQ(KDngParseMetaDataBA(charsOf(file), sizeOf(file), &summary), 0);
    EXPECT_EQ(summary.valid, 0);
}

// What exiftool reads in a file, by tag name.
std::map<std::string, std::string> exiftoolTags(const std::string& path) {
    std::map<std::string, std::string> tags;
    // With -n exiftool prints plain numbers, and with -S one "Name: value" per line.
    std::istringstream lines(toText(run("exiftool -n -S -EXIF:all '" + path + "'")));
    // The name ends at the first colon and the value takes the rest of the line, so colons inside
    // dates and times stay in the value.
    for (std::string name, value; std::getline(lines, name, ':') && std::getline(lines, value);) {
        // Drops the space after the colon. The minimum keeps an empty value legal, as `substr(1)`
        // throws on an empty string.
        tags[name] = value.substr(std::min<size_t>(value.size(), 1));
    }
    return tags;
}

// The value of a text such as "1/200", here 0.005. `stod` stops at the slash by itself. The text
// must contain a slash, and a zero denominator counts as 0.
double valueOf(const char* rational) {
    const double denominator = std::stod(std::strchr(rational, '/') + 1);
    return denominator == 0 ? 0 : std::stod(rational) / denominator;
}

// A tag that exiftool does not report passes. The map is taken by value because `theirs[name]`
// adds an empty entry for a missing name. A name must therefore not be in both lists: the number
// check would find that entry and `stod` would throw on it.
void expectAgreement(const Metadata& ours, std::map<std::string, std::string> theirs) {
    const CPKorvoDngExif& exif = ours.exif;
    const auto pair = [](auto a, auto b) { return std::to_string(a) + " " + std::to_string(b); };
    std::string date(exif.DateTimeOriginal, 19);
    // Puts the separators where exiftool has them, with colons in the date and a space before the
    // time.
    date[4] = date[7] = ':', date[10] = ' ';
    const std::pair<const char*, std::string> texts[] = {
        {"Make", exif.Make},
        {"Model", exif.Model},
        {"Software", exif.Software},
        {"DateTimeOriginal", date},
        {"DefaultCropOrigin", pair(ours.CropOriginX, ours.CropOriginY)},
        {"DefaultCropSize", pair(ours.CropWidth, ours.CropHeight)},
    };
    for (const auto& [name, value] : texts) {
        EXPECT_TRUE(theirs[name].empty() || value.starts_with(theirs[name])) << name << ": " << value;
    }
    const std::pair<const char*, double> numbers[] = {
        {"ImageWidth", ours.ImageWidth},
        {"ImageHeight", ours.ImageHeight},
        {"ISO", exif.ISOSpeedRatings0},
        {"MeteringMode", exif.MeteringMode},
        {"ExposureProgram", exif.ExposureProgram},
        {"Flash", exif.Flash},
        {"FocalLength", valueOf(exif.FocalLength)},
        {"ExposureCompensation", valueOf(exif.ExposureBiasValue)},
    };
    for (const auto& [name, value] : numbers) {
        EXPECT_TRUE(!theirs.contains(name) || std::abs(std::stod(theirs[name]) - value) < 1e-6)
            << name << ": " << value;
    }
    // These two are snapped to round values.
    for (const auto& [name, value] :
         {std::pair{"ExposureTime", exif.ExposureTime}, {"FNumber", exif.FNumber}}) {
        // An absent or zero value skips the comparison, which also keeps the division below from
        // dividing by zero. An exact time of 0.0051 against 1/200 gives a ratio of about 0.98,
        // within the tenth allowed.
        const double exact = theirs.contains(name) ? std::stod(theirs[name]) : 0;
        EXPECT_TRUE(exact == 0 || std::abs(valueOf(value) / exact - 1) < 0.1) << name << ": " << value;
    }
}

TEST(DngCorpus, MetadataAgreesWithExiftoolAndEveryDecodeEndsCleanly) {
    for (const std::string& path : corpusFiles("dng")) {
        SCOPED_TRACE(path);
        const Bytes file = readFile(path);
        const Metadata metadata(file);
        ASSERT_TRUE(metadata.isDng);
        expectAgreement(metadata, exiftoolTags(path));
        // Not every real file has to decode, but each must end in one of the three results below.
        // `decodeResult` also checks that a picture comes exactly with success and that no handle
        // is left behind.
        const int result = decodeResult(file, {.sampleSize = 8});
        EXPECT_TRUE(result == KORVO_DNG_OK || result == KORVO_DNG_NOT_DECODABLE ||
                    result == KORVO_DNG_ERROR_BAD_FORMAT)
            << result;
    }
}

}  // namespace
}  // namespace korvo::dng
