// The one driver behind the four-point resizers of YUV images.
#pragma once

#include "imaging/placement.h"
#include "imaging/strips.h"

namespace korvo::imaging {

struct YuvSource {
    ChromaLayout layout;
    const uint8_t* y;
    const uint8_t* u;  // with paired chroma, both of these are the pairs
    const uint8_t* v;
    Size size;
};

// korvo_resize_yuv420 or korvo_resize_nv21, with a result: whether `dst` was written.
bool resizePackedYuv(const uint8_t* src, Size source, ChromaLayout layout, uint8_t* dst, Size output);

// All three return whether they wrote a packed image of the source's layout to `dst` or `canvas`.
bool resizeYuv(const YuvSource& source, uint8_t* dst, Size output, Threads threads);
bool placeYuv(const YuvSource& source, uint8_t* canvas, const KvTransformDesc& desc, Threads threads);
// The whole picture that placeYuv would place, on its own, at the scaled size of `desc`.
bool scaleForPlacing(const YuvSource& source, uint8_t* dst, const KvTransformDesc& desc, Threads threads);

// Whether placeYuv and scaleForPlacing draw for `desc`.
bool placesOnCanvas(const Placement& place);

}  // namespace korvo::imaging
