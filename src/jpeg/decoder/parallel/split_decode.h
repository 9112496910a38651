// What all the ways of splitting a decode require.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Whether parts can serve the handle: each reads the source by itself and writes whole rows, and none saves
// midpoints or builds an index. Settles the EXIF orientation on the way.
bool maySplit(DecInfo& info);

// Whether the rectangle has pixels, all inside a picture of that size that is no larger than any image.
constexpr bool liesWithin(const Rect& rect, int width, int height) {
    return width <= KORVO_MAX_SIDE && height <= KORVO_MAX_SIDE && !rect.empty() && rect.x >= 0 &&
           rect.y >= 0 && int64_t{rect.x} + rect.width <= width && int64_t{rect.y} + rect.height <= height;
}

}  // namespace korvo
