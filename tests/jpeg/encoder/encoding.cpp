/*
 * Makes sample pictures, sends them through the library's encoding entry points and picks the
 * resulting streams apart. Two helpers do the calling and checking, one for entries that fill a
 * block and one for entries that write a path, so the sequential and parallel wrappers differ only
 * in the entry they pass. RawInfo arrives by value, so an error that an encode stores in it does
 * not reach the caller's image.
 */
#include "encoding.h"

#include "foundation/jpeg_markers.h"
#include "foundation/pixel_format.h"

namespace korvo::test {
namespace {

Bytes sampleBytes(int format, int width, int height) {
    const int channels = std::max(bytesPerPixel(format), 1);
    // Three times the height leaves room for the three full planes of I444, and the resize cuts
    // the rest. A YUYV row of width 3 takes 8 bytes, which 3 + 3 + 2 just covers.
    Bytes bytes =
        samplePicture(width + (format == KORVO_PIXEL_YUYV ? width + 2 : 0), 3 * height, channels).pixels;
    bytes.resize(*pictureSize(format, width, height));
    return bytes;
}

Bytes toMemory(decltype(ZIRUDEROR_EncodeJpegToBuffer) entry, RawInfo raw, int quality) {
    Output output;
    // The block starts with one byte, so the encoder has to replace it and report the new address
    // and size.
    EXPECT_EQ(entry(&raw, &output.data, &output.size, quality), 1);
    return output.bytes();
}

Bytes toFile(decltype(ZIRUDEROR_EncodeJpegToFile) entry, RawInfo raw, int quality) {
    const TempFile file;
    EXPECT_EQ(entry(&raw, file.path().c_str(), quality), 1);
    return file.read();
}

}  // namespace

Image::Image(int pixelFormat, int columns, int rows, ByteSpan content)
    : RawInfo{.width = columns, .height = rows, .format = pixelFormat},
      storage(std::make_shared<GuardedBuffer>(content)) {
    // Copies of an image share this storage: a write through one shows in the others.
    pixels = storage->data();
}

Image::Image(int pixelFormat, int columns, int rows)
    : Image(pixelFormat, columns, rows, sampleBytes(pixelFormat, columns, rows)) {}

Bytes encode(RawInfo raw, int quality) { return toMemory(ZIRUDEROR_EncodeJpegToBuffer, raw, quality); }
Bytes encodeToFile(RawInfo raw, int quality) { return toFile(ZIRUDEROR_EncodeJpegToFile, raw, quality); }
Bytes encodeInParallel(RawInfo raw, int quality) {
    return toMemory(ZIRUDEROR_PEncodeJpegToBuffer, raw, quality);
}
Bytes encodeToFileInParallel(RawInfo raw, int quality) {
    return toFile(ZIRUDEROR_PEncodeJpegToFile, raw, quality);
}

Bytes encodeToCallback(RawInfo raw, int quality) {
    const auto append = [](void* context, const uint8_t* data, int length) {
        EXPECT_TRUE(length > 0 && length <= 4096) << length;
        auto& bytes = *static_cast<Bytes*>(context);
        bytes.insert(bytes.end(), data, data + length);
    };
    Bytes bytes;
    EXPECT_EQ(rav_enc_jpeg_to_stream(&raw, append, quality, &bytes), 1);
    return bytes;
}

Picture decode(ByteSpan jpeg, const std::string& options) {
    return fromPnm(run("djpeg -strict " + options, jpeg));
}

std::vector<Bytes> payloadsOf(ByteSpan jpeg, uint8_t code) {
    std::vector<Bytes> payloads;
    for (const Segment& segment : segmentsOf(jpeg)) {
        if (segment.code == code) payloads.push_back(segment.payload);
    }
    return payloads;
}

Bytes markersOf(ByteSpan jpeg) {
    Bytes codes;
    for (const Segment& segment : segmentsOf(jpeg)) codes.push_back(segment.code);
    return codes;
}

// Includes the marker itself, and throws if there is none.
Bytes fromMarker(ByteSpan jpeg, uint8_t code) {
    for (const Segment& segment : segmentsOf(jpeg)) {
        if (segment.code == code) return {jpeg.begin() + segment.offset, jpeg.end()};
    }
    throw std::runtime_error("no such marker");
}

}  // namespace korvo::test
