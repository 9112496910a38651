/*
 * Checks the quick walk over a file's segments that yields the image size, the progressive flag
 * and the place of an embedded thumbnail, without setting up a decoder. Test files are built by
 * inserting segments after the start marker of a sample image. The walk reports a thumbnail as
 * offset and length in the file, so the tests cut those bytes out and compare them with what was
 * put in. The resolution reader is held to the same need for input.
 */
#include "jpeg/decoder/header/file_header.h"

#include "support/jpeg_parts.h"
#include "support/tiff_writer.h"

namespace korvo::test {
namespace {

std::optional<FileHeaderInfo> parse(ByteSpan file, InputSourceType type = KORVO_SOURCE_MEMORY) {
    TestSource source(file, type);
    const DecInfoPtr info = source.open();
    Pass pass(*info->source);
    FileHeaderInfo header = {};
    // A failed walk gives an empty optional, so that callers can't mistake the zeroed header for a
    // result.
    if (DRAVJ_ParseFileHeader(&pass.stream(), kModeHeader, &header) != kDecodeOk) return {};
    return header;
}

Bytes dataOf(const Bytes& file, const ThumbnailInfo& thumb) {
    // The offset counts from the start of the file, and offset and length must lie within it. A
    // header without a thumbnail has length 0 and gives no bytes.
    const ByteSpan data = ByteSpan(file).subspan(thumb.dataOffset, thumb.dataLength);
    return {data.begin(), data.end()};
}

Bytes app0(const char* identifier, const Bytes& rest) {
    return jpegSegment(marker::kApp0, joined({toBytes(identifier), {0}, rest}));
}

// A resource of odd sizes, and then the thumbnail's, of 5 x 6 pixels.
Bytes app13(uint8_t format, const Bytes& data) {
    // The last two zeros are the upper half of the data size, whose lower half follows the header.
    // With {0, 24, 0, 1} these make the 28 bytes added to the resource's size, 40 for 12 bytes of
    // data. The resource before it has a name and a content of three bytes each, both padded to
    // four, so a walk that forgets the padding misses the next signature.
    const Bytes header = {0, 0, 0, format, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return jpegSegment(marker::kApp13, joined({Bytes(14),
                                               toBytes("8BIM"),
                                               {4, 4, 2, 'a', 'b', 0, 0, 0, 0, 3, 7, 7, 7, 0},
                                               toBytes("8BIM"),
                                               {4, 0x0C, 0, 0, 0, 0},
                                               bigEndian16(28 + data.size()),
                                               header,
                                               bigEndian16(data.size()),
                                               {0, 24, 0, 1},
                                               data}));
}

TEST(FileHeader, FindsTheExifThumbnailFromEverySource) {
    const TempFile thumbnail(sampleJpeg(280, 210));  // longer than a block of the stream
    for (const std::string order : {"II", "MM"}) {
        const Bytes file =
            run("exiftool -ExifByteOrder=" + order + " '-ThumbnailImage<=" + thumbnail.path() + "' -",
                sampleJpeg(33, 21, "-progressive"));
        for (const InputSourceType type : kAllSourceTypes) {
            const FileHeaderInfo header = parse(file, type).value();
            // These are the size and coding of the main image; the thumbnail inside measures 280 x
            // 210 and is not progressive.
            EXPECT_EQ(std::tuple(header.width, header.height, header.progressive), std::tuple(33, 21, 1));
            EXPECT_EQ(std::pair(header.thumb.present, header.thumb.kind), std::pair(1u, kThumbnailJpeg));
            EXPECT_EQ(dataOf(file, header.thumb), thumbnail.read());
        }
    }
}

TEST(FileHeader, FindsTheThumbnailsOfOtherSegments) {
    const Bytes data = randomBytes(12), indexed = randomBytes(768 + 4);
    const Bytes jfif = app0("JFIF", joined({Bytes(7), {2, 2}, data}));
    // An uncompressed thumbnail needs three bytes per pixel: 2 x 2 takes the 12 bytes there are,
    // while 2 x 3 would take 18 and is not reported. The indexed kind has a palette of 768 bytes
    // and then one byte for each of its 4 x 1 pixels. When two segments carry a thumbnail, the one
    // that comes first is kept.
    const struct {
        Bytes segments;
        uint32_t kind, width;
        Bytes data;
    } cases[] = {
        {jfif, kThumbnailUncompressed, 2, data},
        {app0("JFIF", joined({Bytes(7), {2, 3}, data})), 0, 0, {}},
        {app0("JFXX", joined({{0x10}, data})), kThumbnailJpeg, 0, data},
        {app0("JFXX", joined({{0x11, 4, 1}, indexed})), kThumbnailUncompressed, 4, indexed},
        {app0("JFXX", joined({{0x13, 1, 4}, data})), kThumbnailUncompressed, 1, data},
        {app13(1, data), kThumbnailResourceJpeg, 5, data},
        {app13(0, data), kThumbnailUncompressed, 5, data},
        {joined({jfif, app13(1, indexed)}), kThumbnailUncompressed, 2, data},
    };
    const Bytes image = sampleJpeg(8, 8);
    for (const auto& [segments, kind, width, expected] : cases) {
        const Bytes file = afterSoi(image, segments);
        saveFuzzSeed("jpeg_header", file);
        const ThumbnailInfo thumb = parse(file).value().thumb;
        EXPECT_EQ(std::tuple(thumb.present != 0, thumb.kind, thumb.thumbWidth),
                  std::tuple(!expected.empty(), kind, width));
        EXPECT_EQ(dataOf(file, thumb), expected);
    }
}

// Their values lie elsewhere, and the tag they carry takes nothing from the entry before.
TEST(FileHeader, PassesOverThumbnailEntriesOfEightByteTypes) {
    const Bytes data = randomBytes(12);
    TiffDirectory thumbnail;
    thumbnail.set(0x0100, dng::kTypeShort, {5})
        .set(0x0101, dng::kTypeRational, {7})
        .set(0x011A, dng::kTypeRational, {72})
        .set(0x0202, dng::kTypeLong, {double(data.size())});
    thumbnail.blocks[0x0201] = {data};
    // The thumbnail belongs to the second directory, so an empty one goes first. Width 5 is a
    // SHORT and is taken; the height is a RATIONAL, so it stays 0 and doesn't repeat the 5.
    const Bytes tiff = writeTiff({TiffDirectory{}, thumbnail});
    const Bytes file =
        afterSoi(sampleJpeg(8, 8), jpegSegment(marker::kApp1, joined({toBytes("Exif"), {0, 0}, tiff})));
    const ThumbnailInfo thumb = parse(file).value().thumb;
    EXPECT_EQ(std::tuple(thumb.present, thumb.kind, thumb.thumbWidth, thumb.thumbHeight),
              std::tuple(1u, kThumbnailJpeg, 5u, 0u));
    EXPECT_EQ(dataOf(file, thumb), data);
}

TEST(FileHeader, BothWalksNeedEverythingUpToTheScan) {
    const Bytes file = sampleJpeg(33, 21);
    // Both walks are content once the two bytes of the scan marker are there, and fail with one
    // byte less. The scan header itself is not needed.
    const size_t needed = std::ranges::search(file, markerBytes(marker::kSos)).end() - file.begin();
    uint32_t width = 0, height = 0;
    for (size_t size = 1; size <= needed; ++size) {
        const GuardedBuffer cut(ByteSpan(file).first(size));
        EXPECT_EQ(parse(cut).has_value(), size == needed) << size;
        EXPECT_EQ(
            DRAVJ_GetJPEGResolution(cut.data(), static_cast<int32_t>(size), &width, &height) == kDecodeOk,
            size == needed);
    }
    EXPECT_EQ(std::pair(width, height), std::pair(33u, 21u));
}

TEST(Version, IsFourNumbers) {
    int length = 0;
    // The stars keep sscanf from storing the numbers, and %n stores how many characters were read.
    // If the pattern breaks off early, length stays 0; if text follows the fourth number, length
    // falls short of the whole.
    std::sscanf(DRAVJ_GetVersion(), "%*u.%*u.%*u.%*u%n", &length);
    EXPECT_EQ(length, std::ssize(std::string_view(DRAVJ_GetVersion())));
}

}  // namespace
}  // namespace korvo::test
