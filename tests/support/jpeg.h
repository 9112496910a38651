// JPEG fixtures from outside tools, and decodes into guarded buffers.
#pragma once

#include <korvo/jpeg_decode.h>

#include <functional>

#include "support/picture.h"
#include "support/sources.h"

namespace korvo::test {

// At quality 90, with further options for cjpeg.
Bytes codeJpeg(const Picture& picture, const std::string& options = "");
// The same of samplePicture(width, height).
Bytes sampleJpeg(int width, int height, const std::string& options = "");
// The coefficients of `file` in other scans: one line of a jpegtran script for each.
Bytes withScans(ByteSpan file, const std::string& script, const std::string& options = "");

// A marker, with the payload of its segment if it has one.
struct Segment {
    uint8_t code;
    Bytes payload;
    size_t offset;
};

// The markers of a file in order, restarts and those inside scans included.
std::vector<Segment> segmentsOf(ByteSpan jpeg);

// What djpeg makes of the file with the accurate transform and replicated chroma, as RGBA.
Picture referenceDecode(ByteSpan file, const std::string& options = "");

using Decoded = std::optional<Bytes>;

// What `decode` leaves in an exactly sized buffer of kUnwritten bytes; nothing unless it answers 1.
Decoded decodeInto(PixelFormat format, int width, int height, const std::function<int(uint8_t*)>& decode);

// Through ZIRUDEROR_DecodeJPEG.
Decoded decodeWhole(DecInfo& info, int width, int height);
Decoded decodeWhole(ByteSpan file, int width, int height, PixelFormat format = KORVO_PIXEL_RGBA8888,
                    uint32_t options = 0);

// A handle that releases its region index, if it has one.
void releaseJpegHandle(DecInfo* info);
using JpegHandle = Owned<DecInfo, releaseJpegHandle>;

// Null when the index cannot be built.
JpegHandle openIndexed(TestSource& source, PixelFormat format = KORVO_PIXEL_RGBA8888, uint32_t options = 0);

}  // namespace korvo::test
