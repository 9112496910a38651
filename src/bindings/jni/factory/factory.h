// What the methods of KorvoBitmapFactory share.
#pragma once

#include <jni.h>

#include "bindings/convenience/image_source.h"
#include "bindings/jni/support/log.h"
#include "bindings/native/region_clipping.h"

#define FACTORY_METHOD(name) Java_com_korvolabs_images_KorvoBitmapFactory_##name

// The size of a file; 0, with the reason in the log, when it is of no use.
KORVO_API int getFileSize(const char* path);
// What a native buffer reserves for a pixel of the handle's format: 2 or 4; 0 for null.
KORVO_API int getBytePerPixel(const DecInfo* info);
// Logs the build date and the version, and answers the log's result.
KORVO_API int korvo_kjpeg_get_version();
// The time of day in seconds; 0 when the clock cannot be read.
KORVO_API double gettime();

namespace korvo::jni {

inline constexpr char kLockFailed[] = "DecodeJPEGFromFile : AndroidBitmap_lockPixels() failed ! error=%d";

// Whether a picture of that many pixels is worth several threads at that sample size.
bool isWorthSplitting(int64_t pixels, int32_t sampleSize);

int decodeJpeg(DecInfo& info, void* out, Size size, int32_t sampleSize, bool parallel);

// The JPEG, BMP and GIF decoders pack a picture that the fitted-size option shrinks inside a canvas from the
// canvas's first byte, in rows of the fitted width. After such a decode, false where that width is not the
// canvas's, so that a bitmap of the canvas's size would show the picture sheared.
bool fillsRowsOf(const DecInfo& info, int32_t canvasWidth);

// A rectangle of the full image in pixels of the reduced one, as the partial decodes reckon it.
Rect reducedRect(Rect rect, Size image, int32_t sampleSize);

// Decodes a rectangle of the reduced JPEG image. Pixels beyond the image are left as they are; a rectangle
// that misses it fails.
int decodeRectangle(const ImageSource& source, void* out, Rect rect, int32_t sampleSize);

// A new native buffer for a picture of the handle's format: blank, and with getBytePerPixel for each pixel.
Buffer<uint8_t> newNativePicture(const DecInfo& info, Size size);

// Hands the picture to Java as a native buffer, listed with its size until recycleNativeBuffer frees it; 0,
// and the picture freed, when memory runs out.
jlong handOver(Buffer<uint8_t> picture);

// Frees a native buffer that Java holds, once; any other number, a buffer freed already included, is left
// alone.
void freeNativeBuffer(jlong value);

}  // namespace korvo::jni
