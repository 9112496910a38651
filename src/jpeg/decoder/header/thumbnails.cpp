// The three kinds of segment that can hold a thumbnail.
#include "foundation/pixel_format.h"
#include "jpeg/decoder/header/file_header.h"
#include "jpeg/decoder/header/segment_body.h"
#include "jpeg/decoder/header/tiff_view.h"

namespace korvo {
namespace {

constexpr uint32_t kPhotometricRgb = 2;

void markUncompressed(ThumbnailInfo& thumb) {
    thumb.kind = kThumbnailUncompressed;
    thumb.photometric = kPhotometricRgb;
}

// The data fill the rest of the segment.
void takeRest(const ByteReader& reader, uint32_t offset, ThumbnailInfo& thumb) {
    thumb.present = 1;
    // The reader counts from the start of the body, and `offset` moves that to the source: pixels
    // 14 bytes into a body at 6 are at 20.
    thumb.dataOffset = offset + static_cast<uint32_t>(reader.offset());
    thumb.dataLength = static_cast<uint32_t>(reader.remaining());
}

// The size as two bytes, a palette if there is one, then the pixels.
void takePixels(ByteReader reader, uint32_t offset, uint32_t paletteBytes, uint32_t pixelBytes,
                ThumbnailInfo& thumb) {
    const uint32_t width = reader.u8();
    const uint32_t height = reader.u8();
    // The size must match exactly: 16 x 16 pixels of three bytes need 768 bytes, or 768 + 256 =
    // 1024 with a palette and one byte each. A size of 0 x 0, usual in JFIF files, means that
    // there is no thumbnail.
    if (width * height == 0 || reader.remaining() != paletteBytes + width * height * pixelBytes) return;
    thumb.thumbWidth = width;
    thumb.thumbHeight = height;
    markUncompressed(thumb);
    // The reader stands just after the size, so for the palette form the data begin with the
    // palette and their length includes it.
    takeRest(reader, offset, thumb);
}

void takeJfifExtension(ByteReader reader, uint32_t offset, ThumbnailInfo& thumb) {
    enum : uint8_t { kJpeg = 0x10, kPalette = 0x11, kRgb = 0x13 };
    const uint8_t code = reader.u8();
    if (!reader.ok()) return;
    if (code == kPalette) return takePixels(reader, offset, 256 * kRgbBytes, 1, thumb);
    if (code == kRgb) return takePixels(reader, offset, 0, kRgbBytes, thumb);
    // This form states no size of its own, so thumbWidth and thumbHeight keep their values.
    if (code == kJpeg) thumb.kind = kThumbnailJpeg;
    takeRest(reader, offset, thumb);
}

void storeTag(uint32_t tag, uint32_t value, uint32_t tiffOffset, ThumbnailInfo& thumb) {
    enum : uint16_t {
        kImageWidth = 0x0100,
        kImageLength = 0x0101,
        kCompression = 0x0103,
        kPhotometricInterpretation = 0x0106,
        kStripOffsets = 0x0111,
        kStripByteCounts = 0x0117,
        kPlanarConfiguration = 0x011C,
        kJpegInterchangeFormat = 0x0201,
        kJpegInterchangeFormatLength = 0x0202,
        kTag104D = 0x104D
    };
    switch (tag) {
        case kImageWidth: thumb.thumbWidth = value; break;
        case kImageLength: thumb.thumbHeight = value; break;
        case kCompression: thumb.kind = value; break;
        case kPhotometricInterpretation: thumb.photometric = value; break;
        case kPlanarConfiguration: thumb.planarConfig = value; break;
        case kTag104D: thumb.tag104D = value; break;
        case kStripOffsets:
        // TIFF offsets count from the TIFF header, so its place in the source is added.
        case kJpegInterchangeFormat: thumb.dataOffset = tiffOffset + value; break;
        case kStripByteCounts:
        case kJpegInterchangeFormatLength:
            thumb.dataLength = value;
            // The length tag decides the kind and replaces what Compression gave. TIFF sorts
            // entries by tag, so when both lengths are present 0x0202 comes last and the JPEG
            // wins.
            thumb.kind = tag == kStripByteCounts ? kThumbnailTiffStrip : kThumbnailJpeg;
            break;
        default: break;
    }
}

// Every tag of interest has one value, which lies in the entry itself.
void readThumbnailDirectory(const TiffView& tiff, uint32_t directory, uint32_t tiffOffset,
                            ThumbnailInfo& thumb) {
    for (uint32_t index = 0; index < tiff.entryCount(directory); ++index) {
        ByteReader entry = tiff.at(TiffView::entryOffset(directory, index));
        const uint32_t tag = entry.u16();
        const uint32_t size = sizeOf(TiffType{entry.u16()});
        entry.skip(sizeof(uint32_t));
        // A short value fills the first two of the four bytes, so it must be read at its own
        // width: big-endian 00 A0 00 00 is 160 as 16 bits, but 10485760 as 32.
        const uint32_t value = size == 1 ? entry.u8() : size == 2 ? entry.u16() : entry.u32();
        // Such an entry ends the directory, and the values stored before it stay.
        if (size == 0 || !entry.ok()) return;
        // A wider type, such as an 8-byte rational, has an offset here instead of its value, and
        // is passed over.
        if (size <= sizeof value) storeTag(tag, value, tiffOffset, thumb);
    }
}

void takeResource(ByteReader reader, uint32_t offset, ThumbnailInfo& thumb) {
    const uint32_t format = reader.u32();
    const uint32_t width = reader.u32();
    const uint32_t height = reader.u32();
    reader.skip(8);  // the bytes of a row and of the picture, uncompressed
    const uint32_t length = reader.u32();
    // The header of 28 bytes must be complete before anything is stored in the record.
    if (!reader.skip(4)) return;  // bits of a pixel, planes

    thumb.kind = kThumbnailResourceJpeg;
    if (format == 0) markUncompressed(thumb);
    thumb.thumbWidth = width;
    thumb.thumbHeight = height;
    takeRest(reader, offset, thumb);
    // Replaces the length from takeRest, which would also count any resources that follow in the
    // segment.
    thumb.dataLength = length;
}

}  // namespace

void findJfifThumbnail(ByteSpan body, uint32_t offset, ThumbnailInfo& thumb) {
    constexpr std::string_view kJfif = {"JFIF\0", 5};
    constexpr std::string_view kExtension = {"JFXX\0", 5};
    constexpr size_t kVersionAndDensity = 7;
    ByteReader reader(body);
    // Both signatures have five bytes, so one skip serves either case.
    reader.skip(kJfif.size());
    if (startsWith(body, kExtension)) return takeJfifExtension(reader, offset, thumb);
    if (startsWith(body, kJfif) && reader.skip(kVersionAndDensity))
        takePixels(reader, offset, 0, kRgbBytes, thumb);
}

void findExifThumbnail(ByteSpan body, uint32_t offset, ThumbnailInfo& thumb) {
    if (!startsWith(body, kExifSignature)) return;
    const auto tiff = TiffView::byOrderMark(body.subspan(kExifSignature.size()));
    if (!tiff || !tiff->hasMagic() || !tiff->holdsEntries(tiff->firstDirectory())) return;
    const uint32_t first = tiff->firstDirectory();
    // The offset of the next directory follows the last entry: a first directory at 8 with 3
    // entries has it at 8 + 2 + 3 * 12 = 46. The first describes the main image and the second the
    // thumbnail; 0 means that there is no second.
    const uint32_t second = tiff->at(TiffView::entryOffset(first, tiff->entryCount(first))).u32();
    if (second == 0) return;

    // Work goes on in a copy, so a directory that leaves the data length at 0 does not disturb the
    // record. Tags that it lacks keep what an earlier segment stored.
    ThumbnailInfo found = thumb;
    readThumbnailDirectory(*tiff, second, offset + kExifSignature.size(), found);
    found.present = 1;
    if (found.dataLength != 0) thumb = found;
}

void findResourceThumbnail(ByteSpan body, uint32_t offset, ThumbnailInfo& thumb) {
    constexpr size_t kIdentifierSize = 14;
    constexpr std::string_view kResourceSignature = "8BIM";
    constexpr uint16_t kThumbnailResource = 0x040C;
    // A thumbnail from an earlier segment is kept.
    if (thumb.present) return;
    ByteReader reader(body);
    // The identifier is passed over without being compared; the signature of the first resource
    // decides whether there is anything to read.
    reader.skip(kIdentifierSize);
    // A name with its length byte, and the data, are each padded to an even size.
    while (startsWith(reader.bytes(kResourceSignature.size()), kResourceSignature)) {
        const uint16_t identifier = reader.u16();
        // The length byte is already read, so an odd number of bytes must follow to make the whole
        // even: a length of 0 skips 1, 3 skips 3, and 4 skips 5.
        reader.skip(reader.u8() | 1);
        const uint32_t size = reader.u32();
        if (identifier == kThumbnailResource) return takeResource(reader, offset, thumb);
        reader.skip(size);
        // The stated size leaves out the padding: data of 5 bytes take up 6.
        reader.skip(size % 2);
    }
}

}  // namespace korvo
