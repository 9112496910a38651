// Recognises an image by its first bytes, and reads the headers that need no walk: PNG, BMP and WBMP.
#include <algorithm>

#include "foundation/error.h"
#include "foundation/header_probes.h"
#include "foundation/log.h"

using namespace korvo;

namespace {

constexpr uint8_t kPngSignature[kSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Eight bytes of signature, eight of chunk length and type, eight of width and height, then five
// single bytes: 8 + 8 + 8 + 5 = 29.
constexpr uint32_t kPngHeaderSize = 29;  // up to IHDR's interlace method

constexpr uint32_t kBmpHeaderSize = 26;  // up to the height
constexpr uint8_t kOs2InfoSize = 12;
constexpr uint8_t kWindowsInfoSize = 40;

constexpr uint32_t kWbmpFixedFields = 2;
constexpr uint32_t kWbmpMinimumSize = 4;
constexpr uint32_t kWbmpMaxSizeBytes = 17;  // of width and height together
constexpr uint8_t kWbmpContinues = 0x80;
constexpr uint64_t kBitsPerByte = 8;

ImageTypeCode notRecognized() { return failWith(KORVO_ERROR_NOT_RECOGNIZED, KORVO_IMAGE_UNKNOWN); }

// The two sniffers differ only in the BMP info headers that they take for Windows ones.
struct Sniffer {
    const char* operation;
    int bmpFailurePoint;
    bool (*isWindowsInfoSize)(uint8_t);
};

// Windows bitmaps mark rows stored top-down by a negative height. Negating the unsigned value is
// defined for every input: 0xFFFFFF38, which is -200, gives 200, and 0x80000000 stays 2147483648.
uint32_t magnitude(uint32_t signedValue) {
    return static_cast<int32_t>(signedValue) < 0 ? -signedValue : signedValue;
}

ImageTypeCode readBmp(const Sniffer& sniffer, Cursor cursor, DecInfo& info) {
    const uint8_t* header = cursor.peek(kBmpHeaderSize);
    if (!header) return notRecognized();
    // Only the low byte of the 32-bit size field is read. A 12-byte header has 16-bit sides and
    // the Windows ones have 32-bit sides, which is why the height moves from offset 20 to 22.
    const uint8_t infoSize = header[14];
    if (infoSize == kOs2InfoSize) {
        info.imageWidth = loadLe16(header + 18);
        info.imageHeight = loadLe16(header + 20);
    } else if (sniffer.isWindowsInfoSize(infoSize)) {
        info.imageWidth = magnitude(loadLe32(header + 18));
        info.imageHeight = magnitude(loadLe32(header + 22));
    } else {
        return failAt(sniffer.operation, sniffer.bmpFailurePoint, KORVO_IMAGE_UNKNOWN);
    }
    return KORVO_IMAGE_BMP;
}

ImageTypeCode readPng(Cursor cursor, DecInfo& info, ParseInfo* result) {
    const uint8_t* header = cursor.peek(kPngHeaderSize);
    if (!header) return notRecognized();
    info.imageWidth = loadBe32(header + 16);
    info.imageHeight = loadBe32(header + 20);
    if (result) result->progressive = header[28];
    return KORVO_IMAGE_PNG;
}

ImageTypeCode readJpeg(DecInfo& info, ParseInfo* result) {
    // With nowhere to put the header's fields, the signature alone decides, and the handle's sides
    // stay as they were.
    if (!result) return KORVO_IMAGE_JPEG;
    if (!DRAVJ_GetHInfo(info.source, result)) return notRecognized();
    info.imageWidth = result->width;
    info.imageHeight = result->height;
    return KORVO_IMAGE_JPEG;
}

// A multi-byte integer of at most `budget` bytes, which it takes from the budget.
std::optional<uint32_t> readWbmpInteger(Cursor cursor, uint32_t& budget) {
    uint32_t value = 0;
    for (uint32_t length = 1; length <= budget; ++length) {
        const auto byte = cursor.u8();
        if (!byte) return failWith(KORVO_ERROR_NOT_RECOGNIZED, std::nullopt);
        // Seven bits come from each byte, highest first: 0x81 0x00 gives 1 << 7 | 0 = 128.
        value = value << 7 | (*byte & ~kWbmpContinues);
        if (!(*byte & kWbmpContinues)) {
            budget -= length;
            // The shift binds before the mask. Up to four bytes hold at most 28 bits and pass
            // unchanged; a five-byte integer keeps only its low 27 bits.
            return value & UINT32_MAX >> length;
        }
    }
    // The budget ran out before a byte without the continuation bit came; this sets no error.
    return {};
}

// The readers can start from the first byte because DRAV_GetImageType only peeks. GIF and WBMP
// return straight from their parsers; the other known types come back here to be counted as one
// frame.
ImageTypeCode sniff(const Sniffer& sniffer, DecInfo& info, StreamContext& stream, ParseInfo* result) {
    ImageTypeCode type = DRAV_GetImageType(&stream);
    switch (type) {
        case KORVO_IMAGE_GIF: return __DRAV_ParserGIF(&info, &stream, result, 0);
        case KORVO_IMAGE_WBMP:
            if (result) result->frames = 1;
            return __DRAV_ParserWBMP(&info, &stream);
        case KORVO_IMAGE_BMP: type = readBmp(sniffer, Cursor(stream), info); break;
        case KORVO_IMAGE_PNG: type = readPng(Cursor(stream), info, result); break;
        case KORVO_IMAGE_JPEG: type = readJpeg(info, result); break;
        default: break;
    }
    if (result && type != KORVO_IMAGE_UNKNOWN) result->frames = 1;
    return type;
}

}  // namespace

// The BMP and WBMP tests are loose on purpose; the header and the size limits weed out the rest.
ImageTypeCode DRAV_GetImageType(StreamContext* stream) {
    const uint8_t* bytes = Cursor(*stream).peek(kSignatureSize);
    if (!bytes) return notRecognized();
    // The first match wins, so the order counts: 0x00 followed by 'M' is taken for WBMP and does
    // not reach the BMP test.
    if (bytes[0] == 0 && !(bytes[1] & kWbmpContinues)) return KORVO_IMAGE_WBMP;
    if (bytes[0] == 'B' || bytes[1] == 'M') return KORVO_IMAGE_BMP;
    if (std::equal(bytes, bytes + 3, "GIF")) return KORVO_IMAGE_GIF;
    if (std::equal(bytes, bytes + kSignatureSize, kPngSignature)) return KORVO_IMAGE_PNG;
    if (bytes[0] == marker::kPrefix && bytes[1] == marker::kSoi) return KORVO_IMAGE_JPEG;
    return KORVO_IMAGE_UNKNOWN;
}

ImageTypeCode __DRAV_ParserWBMP(DecInfo* info, StreamContext* stream) {
    Cursor cursor(*stream);
    if (stream->totalSize < kWbmpMinimumSize) return KORVO_IMAGE_UNKNOWN;
    if (!cursor.take(kWbmpFixedFields)) return notRecognized();
    uint32_t budget = kWbmpMaxSizeBytes;
    const auto width = readWbmpInteger(cursor, budget);
    const auto height = width ? readWbmpInteger(cursor, budget) : std::nullopt;
    if (!width || !height) return KORVO_IMAGE_UNKNOWN;
    // The decoder refuses a file too short for its rows of a bit per pixel, so no picture is made for one.
    const uint64_t rowBytes = (uint64_t{*width} + kBitsPerByte - 1) / kBitsPerByte;
    // Both integers are consumed by now, so this is where the rows begin. For 10 by 3 pixels with
    // one-byte sides it is 4, a row takes 2 bytes, and the file needs at least 4 + 3 * 2 = 10. The
    // 64-bit product cannot wrap, and the handle is written only after the test.
    const uint64_t dataStart = static_cast<uint32_t>(cursor.offset());
    if (dataStart + uint64_t{*height} * rowBytes > stream->totalSize) return KORVO_IMAGE_UNKNOWN;
    info->imageWidth = *width;
    info->imageHeight = *height;
    return KORVO_IMAGE_WBMP;
}

ImageTypeCode DRAV_Parse(DecInfo* info, StreamContext* stream, ParseInfo* result) {
    const auto isWindows = [](uint8_t size) { return size >= kWindowsInfoSize; };
    return sniff({"DRAV_Parse", 577, isWindows}, *info, *stream, result);
}

ImageTypeCode DRAV_ParseJPEGOffset(DecInfo* info, StreamContext* stream, ParseInfo* result) {
    // Narrower than the test in DRAV_Parse: an info header of 108 or 124 bytes passes there and
    // fails here.
    const auto isWindows = [](uint8_t size) {
        return size == kWindowsInfoSize || (size >= 56 && size <= 64);
    };
    return sniff({"DRAV_ParseJPEGOffset", 788, isWindows}, *info, *stream, result);
}
