// What the strip methods and the tile method share.
#pragma once

#include <korvo/jpeg_decode.h>

#include "bindings/convenience/front_end.h"
#include "foundation/pixel_format.h"

namespace korvo::jni {

struct StripRequest {
    Size picture;
    int32_t flags;
    int32_t rows;

    bool wantsStripBuffer() const {
        return (flags & ~KORVO_STRIP_FLAG_BUILD_INDEX) == KORVO_STRIP_FLAG_STRIP_BUFFER;
    }

    // The size of a strip between its margins; empty when there can be no such strip.
    Size withMargins(PixelFormat format) const {
        const int64_t height = int64_t{rows} + 2 * marginOf(format);
        return rows >= 1 && height <= INT32_MAX ? Size{picture.width, static_cast<int32_t>(height)} : Size{};
    }

    // One row of each plane.
    static int marginOf(PixelFormat format) { return chromaSubsampling(format) ? 2 : 1; }
};

// Index 0 is the decoder that starts at the top.
inline int decodeMarginStrip(DecInfo& info, void* out, const StripRequest& request, int32_t midpointIndex) {
    const auto [width, height] = request.picture;
    return midpointIndex == 0
               ? ZIRUDEROR_DecodeJPEGIter4PXN(&info, out, width, height, request.flags, request.rows)
               : ZIRUDEROR_DecodeJPEGMidpIter4PXN(&info, out, width, height, request.flags, midpointIndex,
                                                  request.rows);
}

}  // namespace korvo::jni
