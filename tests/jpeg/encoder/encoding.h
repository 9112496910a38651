// Images to encode, every way of encoding them, and the means to look at the result.
#pragma once

#include <gtest/gtest.h>
#include <korvo/jpeg_encode_advanced.h>

#include <memory>
#include <string>

#include "support/guarded_buffer.h"
#include "support/jpeg.h"

namespace korvo::test {

inline constexpr int kAllFormats[] = {KORVO_PIXEL_RGB565,   KORVO_PIXEL_RGB888, KORVO_PIXEL_RGBA8888,
                                      KORVO_PIXEL_BGRA8888, KORVO_PIXEL_GRAY8,  KORVO_PIXEL_I420,
                                      KORVO_PIXEL_I422,     KORVO_PIXEL_I440,   KORVO_PIXEL_I444,
                                      KORVO_PIXEL_YUYV,     KORVO_PIXEL_NV21,   KORVO_PIXEL_NV12};

inline constexpr int kQuality = 90;

// A RawInfo over exactly sized pixels.
struct Image : RawInfo {
    Image(int pixelFormat, int columns, int rows, ByteSpan content);

    // Content that is smooth in parts and busy in others.
    Image(int pixelFormat, int columns, int rows);

    std::shared_ptr<GuardedBuffer> storage;
};

// A copy with one flag set: `with(image, &RawInfo::progressive)`.
inline Image with(Image image, int32_t RawInfo::*flag) {
    image.*flag = 1;
    return image;
}

// A block for the encoder to fill.
struct Output {
    explicit Output(int capacity = 1) : data(static_cast<uint8_t*>(std::malloc(capacity))), size(capacity) {}
    Output(Output&& other) noexcept
        : data(std::exchange(other.data, nullptr)), size(other.size), result(other.result) {}
    ~Output() { std::free(data); }

    Bytes bytes() const { return {data, data + size}; }

    uint8_t* data;
    int size;
    int result = 0;
};

// Each expects success.
Bytes encode(RawInfo raw, int quality = kQuality);
Bytes encodeToFile(RawInfo raw, int quality = kQuality);
Bytes encodeToCallback(RawInfo raw, int quality = kQuality);
Bytes encodeInParallel(RawInfo raw, int quality = kQuality);
Bytes encodeToFileInParallel(RawInfo raw, int quality = kQuality);

// By djpeg, for which even a warning is a failure.
Picture decode(ByteSpan jpeg, const std::string& options = "-nosmooth");

std::vector<Bytes> payloadsOf(ByteSpan jpeg, uint8_t code);
Bytes markersOf(ByteSpan jpeg);

// The stream from its first such marker on.
Bytes fromMarker(ByteSpan jpeg, uint8_t code);

}  // namespace korvo::test
