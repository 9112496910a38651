/*
 * Steps from marker to marker up to the first scan, picking up the frame's size and a thumbnail
 * without decoding pixels. readSegment sends frames to readFrameSize, and three kinds of
 * application segment through searchSegment to the finders of thumbnails.cpp. Cursors made on one
 * stream share its position, so a helper that consumes a segment leaves the walk at what follows
 * it.
 */
#include "jpeg/decoder/header/file_header.h"

#include "foundation/header_probes.h"
#include "foundation/log.h"
#include "jpeg/decoder/header/segment_body.h"

namespace korvo {
namespace {

bool isFrame(uint8_t code) { return code >= marker::kSof0 && code <= marker::kSof2; }

bool hasLength(uint8_t code) { return code == marker::kDri || marker::isSkipped(code); }

// Peeks instead of taking, so that skipSegment still starts at the length field. The size is
// stored before the skip and stays written if the skip fails.
bool readFrameSize(Cursor cursor, uint32_t& width, uint32_t& height) {
    const uint8_t* bytes = cursor.peek(FrameHeader::lengthFor(3));
    if (!bytes) return false;
    const auto frame = FrameHeader::at(bytes);
    if (frame.precision != FrameHeader::kPrecision) return false;
    width = frame.width;
    height = frame.height;
    return skipSegment(cursor);
}

bool searchSegment(StreamContext& stream, decltype(findJfifThumbnail) find, ThumbnailInfo& thumb) {
    const Cursor cursor(stream);
    const auto length = readSegmentLength(cursor);
    // At least one byte must follow the body: with 100 bytes left, a body of 99 is read and one of
    // 100 refused.
    if (!length || *length >= bytesLeftInSource(stream)) return false;
    // Taken after the length field and before SegmentBody moves the position on, so it is the
    // place of the body itself.
    const int32_t offset = cursor.offset();
    SegmentBody body(stream, *length);
    if (!body || body.bytes().size() != *length) return false;
    find(body.bytes(), offset, thumb);
    return true;
}

bool readSegment(StreamContext& stream, uint8_t code, FileHeaderInfo& info) {
    if (code == marker::kSof2) info.progressive = 1;
    if (isFrame(code)) {
        return readFrameSize(Cursor(stream), info.width, info.height) && isValidSide(info.width) &&
               isValidSide(info.height);
    }
    switch (code) {
        case marker::kApp0: return searchSegment(stream, findJfifThumbnail, info.thumb);
        case marker::kApp1: return searchSegment(stream, findExifThumbnail, info.thumb);
        case marker::kApp13: return searchSegment(stream, findResourceThumbnail, info.thumb);
        default: return !hasLength(code) || skipSegment(Cursor(stream));
    }
}

}  // namespace

// Success means that SOS was reached; a file that ends sooner fails, even if `info` is partly
// filled by then.
DecodeResult DRAVJ_ParseFileHeader(StreamContext* stream, int mode, FileHeaderInfo* info) {
    const Cursor cursor(*stream);
    if (!startWalk(cursor, mode)) return kDecodeFailed;
    while (const auto code = nextMarker(cursor)) {
        if (code == marker::kSos) return kDecodeOk;
        if (!readSegment(*stream, *code, *info)) break;
    }
    return kDecodeFailed;
}

DecodeResult DRAVJ_ParseExifThumbnail() { return kDecodeFailed; }

DecodeResult DRAVJ_GetJPEGResolution(const uint8_t* file, int32_t size, uint32_t* width, uint32_t* height) {
    const auto fail = [](int point) { return failAt("DRAVJ_GetJPEGResolution", point, kDecodeFailed); };
    // The size is tested before the first two bytes are looked at.
    if (!file || size < 2 || file[0] != marker::kPrefix || file[1] != marker::kSoi) return fail(__LINE__);
    InputIO io = {.type = KORVO_SOURCE_MEMORY, .source = const_cast<uint8_t*>(file), .size = size};
    Pass pass(io);
    const Cursor cursor = pass.cursor();
    while (const auto code = nextMarker(cursor)) {
        if (code == marker::kSos) return kDecodeOk;
        const bool givesSize = *code == marker::kSof0 || *code == marker::kSof2;
        if (givesSize && !readFrameSize(cursor, *width, *height)) return fail(__LINE__);
        if (hasLength(*code) && !skipSegment(cursor)) return fail(__LINE__);
    }
    return fail(__LINE__);
}

}  // namespace korvo
