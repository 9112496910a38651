// What the JPEG fuzz targets share.
#pragma once

#include <korvo/jpeg_decode.h>

#include "foundation/pixel_format.h"
#include "fuzz_input.h"

namespace korvo::fuzz {

inline PixelFormat chooseJpegFormat(FuzzInput& input) {
    return input.oneOf<PixelFormat>({KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_ARGB8888,
                                     KORVO_PIXEL_RGB565, KORVO_PIXEL_RGB565_ALT, KORVO_PIXEL_RGB888,
                                     KORVO_PIXEL_GRAY8, KORVO_PIXEL_I420, KORVO_PIXEL_I422, KORVO_PIXEL_I440,
                                     KORVO_PIXEL_I444, KORVO_PIXEL_YUYV, KORVO_PIXEL_NV21, KORVO_PIXEL_NV12});
}

// Whether the header, as the decoder reads it, is of an image small enough to decode many times a second.
// Leaves its size in the handle.
inline bool isSmallJpeg(DecInfo& info, uint32_t mostPixels) {
    const bool parsed = ZIRUDEROR_SkiaInitializeJPEG(&info, 1);
    ZIRUDEROR_DestroyJpegInfo(&info);
    return parsed && info.imageWidth * info.imageHeight <= mostPixels;
}

// Exactly sized, so that the sanitizer sees any stray byte.
inline Buffer<uint8_t> newPicture(PixelFormat format, int64_t width, int64_t height) {
    return Buffer<uint8_t>::zeroed(pictureSize(format, width, height).value());
}

}  // namespace korvo::fuzz
