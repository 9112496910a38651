// What the methods of KorvoBitmapRegionDecoderNative share, and the helpers that it exports.
#pragma once

#include <korvo/api.h>
#include <korvo/png.h>

#include <cstdint>

#include "foundation/live_handles.h"

#define REGION_METHOD(name) Java_com_korvolabs_images_KorvoBitmapRegionDecoderNative_##name

// KvDoDecodeRegionEx and KvDoDecodeRegionPNGEx for the address of a DecInfo or of a PngTileIndex. They log
// nothing, and answer -1 for a zero address and when memory runs out.
KORVO_API int DoDecodeRegionEx(void* out, void* unused, int64_t handle, int x, int y, int width, int height,
                               int selector, int sampleSize);
KORVO_API int DoDecodeRegionPNGEx(void* out, void* unused, int64_t index, int x, int y, int width, int height,
                                  int selector, int sampleSize);

// RGBA8888 to studio-range I420, without rounding. Each chroma sample is that of the top-left pixel of its
// four.
KORVO_API void argb88882Yuv420p(uint8_t* yuv, const uint8_t* rgba, int width, int height);

namespace korvo::jni {

// The PNG index that Java holds as `value`, while it has not been cleaned; else empty. It stays alive until
// the call returns, and the calls of one index take turns, since its reader keeps its place in the image.
class PngIndexInUse : public PinOf<PngTileIndex> {
public:
    explicit PngIndexInUse(int64_t value);
};

}  // namespace korvo::jni
