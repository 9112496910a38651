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

// Both return whether they wrote a packed image of the source's layout to `dst` or `canvas`.
bool resizeYuv(const YuvSource& source, uint8_t* dst, Size output, Threads threads);
bool placeYuv(const YuvSource& source, uint8_t* canvas, const KvTransformDesc& desc, Threads threads);

}  // namespace korvo::imaging
