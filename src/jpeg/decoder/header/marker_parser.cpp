/*
 * Drives the reading of a JPEG header. DRAVJ_ParseHeader resets frameInfo, lets
 * DRAVJ_ParseNextMarker walk to the first scan header, and then judges what the segment readers
 * noted on the way: the tables, the signs of the colour space and the number of components. The
 * walk can be resumed after a scan, because its state lives in the decoder and its stream.
 */
#include "jpeg/decoder/header/marker_parser.h"

#include "foundation/jpeg_markers.h"
#include "foundation/log.h"
#include "jpeg/decoder/header/segments.h"

namespace korvo {
namespace {

// Markers of other processes, and those without a segment, are ignored.
bool readSegment(DecoderInfo& decoder, uint8_t code) {
    switch (code) {
        case marker::kSof0:
        case marker::kSof1: return readFrameHeader(decoder, Process::Sequential);
        case marker::kSof2: return readFrameHeader(decoder, Process::Progressive);
        case marker::kDht: return readHuffmanTables(decoder);
        case marker::kDqt: return readQuantTables(decoder);
        case marker::kDri: return readRestartInterval(decoder);
        case marker::kDnl:
        case marker::kCom: return readOtherSegment(decoder, code);
        default: return !marker::isApplication(code) || readOtherSegment(decoder, code);
    }
}

// Four components without an Adobe segment stay Unknown; nothing for a count that no colour space has.
std::optional<ColorSpace> colorSpaceOf(const FrameInfo& frame, int components) {
    const bool untransformed = frame.adobeTransform == 0;
    const uint8_t* ids = frame.componentIds;
    switch (components) {
        case 1: return ColorSpace::Gray;
        case 3: {
            // An APP0 segment outweighs both signs: an Adobe transform of 0 gives Rgb by itself,
            // but YCbCr once jfifSeen is set.
            const bool rgb =
                frame.adobeSeen ? untransformed : ids[0] == 'R' && ids[1] == 'G' && ids[2] == 'B';
            return rgb && !frame.jfifSeen ? ColorSpace::Rgb : ColorSpace::YCbCr;
        }
        case 4:
            if (!frame.adobeSeen) return ColorSpace::Unknown;
            return untransformed ? ColorSpace::Cmyk : ColorSpace::Ycck;
        default: return {};
    }
}

DecodeResult refuseHeader(DecoderInfo* decoder, int point) {
    // The decoder's contents are gone after this, so a caller returns at once and no longer uses
    // its reference to frameInfo.
    DRAVJ_DeleteDecoderInfo(decoder);
    KORVO_LOG_INFO(kTagJpegStat, "[%s:%d]\n", "DRAVJ_ParseHeader", point);
    return kDecodeFailed;
}

}  // namespace

uint8_t DRAVJ_ParseNextMarker(DecoderInfo* decoder, DecodeResult* status) {
    *status = kDecodeFailed;
    uint8_t last = 0;
    while (const auto code = nextMarker(Cursor(*decoder->stream))) {
        last = *code;
        // What follows the image, often another JPEG, is none of its business.
        if (last == marker::kEoi && decoder->frameInfo.sosSeen) return last;
        if (last == marker::kSos) {
            const ScanHeader header = readScanHeader(*decoder);
            if (header == ScanHeader::Read) *status = kDecodeOk;
            // After a scan that is passed over, the loop goes on and nextMarker searches through
            // its data. A malformed one returns SOS with the status still kDecodeFailed.
            if (header != ScanHeader::PassedOver) return last;
        } else if (!readSegment(*decoder, last)) {
            return last;
        }
    }
    return failAt("DRAVJ_ParseNextMarker", __LINE__, last);
}

DecodeResult DRAVJ_ParseHeader(DecoderInfo* decoder) {
    // This is a reference to the member, so the checks below see what the walk has stored in it.
    FrameInfo& frame = decoder->frameInfo = {.adobeTransform = 1};
    if (!decoder->stream) return refuseHeader(decoder, __LINE__);
    // A missing start of image is not refused here; it just leaves imageType as it was.
    if (decoder->stream->io->type != KORVO_SOURCE_OWNED_MEMORY &&
        findStartOfImage(Cursor(*decoder->stream))) {
        decoder->owner->imageType = KORVO_IMAGE_JPEG;
    }

    DecodeResult status = kDecodeFailed;
    DRAVJ_ParseNextMarker(decoder, &status);
    if (status != kDecodeOk) return refuseHeader(decoder, __LINE__);
    const auto colorSpace = colorSpaceOf(frame, decoder->numComponents);
    if (!colorSpace) return refuseHeader(decoder, __LINE__);
    // The walk stopped at the first scan header, so both kinds of table must come before it.
    if (!frame.dhtSeen || !frame.dqtSeen) return refuseHeader(decoder, __LINE__);
    decoder->colorSpace = *colorSpace;
    return kDecodeOk;
}

}  // namespace korvo
