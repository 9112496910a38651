/*
 * Makes JPEG files by running command-line tools on generated pictures, splits them into markers,
 * and decodes them either with djpeg for reference or with the library into guarded buffers. A
 * decode yields bytes only when the library answers 1.
 */
#include "support/jpeg.h"

#include "foundation/jpeg_markers.h"
#include "foundation/pixel_format.h"

namespace korvo::test {

Bytes codeJpeg(const Picture& picture, const std::string& options) {
    return run("cjpeg -quality 90 " + options, toPnm(picture));
}

Bytes sampleJpeg(int width, int height, const std::string& options) {
    return codeJpeg(samplePicture(width, height), options);
}

Bytes withScans(ByteSpan file, const std::string& script, const std::string& options) {
    // A named local, so that the script still exists while jpegtran runs.
    const TempFile scans(toBytes(script));
    return run("jpegtran -scans " + scans.path() + " " + options, file);
}

std::vector<Segment> segmentsOf(ByteSpan jpeg) {
    std::vector<Segment> segments;
    for (size_t at = 0; at + 1 < jpeg.size(); ++at) {
        const uint8_t code = jpeg[at + 1];
        // A prefix followed by zero is a stuffed data byte, not a marker. Scan data has no length,
        // so the loop walks it byte by byte and still finds the restarts within.
        if (jpeg[at] != marker::kPrefix || code == 0) continue;
        segments.push_back({code, {}, at});
        if (marker::isRestart(code) || code == marker::kSoi || code == marker::kEoi) continue;
        const size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
        const ByteSpan payload = jpeg.subspan(at + 4, length - 2);
        segments.back().payload.assign(payload.begin(), payload.end());
        // The length counts its own two bytes but not the marker. A segment at 2 with length 16
        // moves `at` to 19, and the loop's increment to 20, where the next marker starts.
        at += length + 1;
    }
    return segments;
}

Picture referenceDecode(ByteSpan file, const std::string& options) {
    return toRgba(fromPnm(run("djpeg -dct int -nosmooth " + options, file)));
}

Decoded decodeInto(PixelFormat format, int width, int height, const std::function<int(uint8_t*)>& decode) {
    const GuardedBuffer output(pictureSize(format, width, height).value());
    // The bytes are copied out before `output` is unmapped on return.
    return decode(output.data()) == 1 ? Decoded(output.bytes()) : std::nullopt;
}

Decoded decodeWhole(DecInfo& info, int width, int height) {
    return decodeInto(info.outputFormat, width, height,
                      [&](uint8_t* output) { return ZIRUDEROR_DecodeJPEG(&info, output, width, height); });
}

Decoded decodeWhole(ByteSpan file, int width, int height, PixelFormat format, uint32_t options) {
    TestSource source(file);
    return decodeWhole(*source.open(format, options), width, height);
}

void releaseJpegHandle(DecInfo* info) {
    ZIRUDEROR_DestroyJpegInfo(info);
    ZIRUDEROR_DestroyDecInfo(info);
}

JpegHandle openIndexed(TestSource& source, PixelFormat format, uint32_t options) {
    // Ownership moves to a handle whose deleter also destroys the index, so a failed scan releases
    // everything on return.
    JpegHandle info(source.open(format, options | KORVO_OPTION_KEEP_DECODER).release());
    return ZIRUDEROR_ScanHuffmanInfo(info.get()) == 1 ? std::move(info) : nullptr;
}

}  // namespace korvo::test
