// The steps beneath the public probes. A cursor stands at the start of the image, and results go into the
// handle and the ParseInfo as they are found.
#pragma once

#include <korvo/probe.h>

#include "foundation/jpeg_markers.h"

// Recognises the image and reads its header. `result` may be null.
KORVO_API ImageTypeCode DRAV_Parse(DecInfo* info, StreamContext* stream, ParseInfo* result);
// The same, but it accepts only BMP info headers of 12, 40 and 56 to 64 bytes.
KORVO_API ImageTypeCode DRAV_ParseJPEGOffset(DecInfo* info, StreamContext* stream, ParseInfo* result);
KORVO_API ImageTypeCode DRAV_GetImageType(StreamContext* stream);
KORVO_API ImageTypeCode __DRAV_ParserWBMP(DecInfo* info, StreamContext* stream);
KORVO_API ImageTypeCode __DRAV_ParserGIF(DecInfo* info, StreamContext* stream, ParseInfo* result,
                                         int32_t minimumDelay);

// The JPEG header from result->probeOffset on: 1 or 0.
KORVO_API int DRAVJ_GetHInfo(InputIO* io, ParseInfo* result);
// The offset that follows EOI, or 0.
KORVO_API int32_t DRAVJ_GetEOIOffset(InputIO* io, ParseInfo* result);
// Answers 1 and fills nothing.
KORVO_API int DRAVJ_GetThumbInfo(InputIO* io, ParseInfo* result);

// The walks of those two. The first answers kDecodeOk at SOS, the marker's code at a malformed sequential
// frame header, and the second the offset that follows EOI; both answer kDecodeFailed otherwise.
KORVO_API korvo::DecodeResult DRAVJ_SimpleParser(StreamContext* stream, int mode, ParseInfo* result);
KORVO_API uint32_t DRAVJ_EOIParser(StreamContext* stream, int mode, ParseInfo* result);

namespace korvo {

// No source shorter than this is recognised.
inline constexpr uint32_t kSignatureSize = 8;

constexpr bool isValidSide(uint32_t side) { return side >= 1 && side <= KORVO_MAX_SIDE; }

// The one cap on the pictures of every format, for sides that may be 0.
constexpr bool isWithinPixelCap(uint64_t width, uint64_t height) {
    return width <= KORVO_MAX_SIDE && height <= KORVO_MAX_SIDE && width * height <= KORVO_MAX_PIXELS;
}

constexpr bool isWithinLimits(uint32_t width, uint32_t height) {
    return isValidSide(width) && isValidSide(height) && isWithinPixelCap(width, height);
}

}  // namespace korvo
