// The geometry of the default crop and of a region request.
#pragma once

#include <korvo/dng.h>

#include <cstdint>

#include "dng/base/geometry.h"
#include "dng/container/ifd.h"

namespace korvo::dng {

// The default crop in whole pixels.
struct DefaultCrop {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    static DefaultCrop rounded(const HorizontalVertical<KorvoDngUrational>& origin,
                               const HorizontalVertical<KorvoDngUrational>& size);
    static DefaultCrop of(const KorvoDngIFD& ifd) {
        return rounded(ifd.mDefaultCropOrigin, ifd.mDefaultCropSize);
    }

    // Shortened to end inside an image. A side comes out negative when the origin lies beyond the image.
    DefaultCrop clippedTo(uint32_t imageWidth, uint32_t imageHeight) const;

    // Into any record with the four crop fields.
    template <typename Record>
    void storeIn(Record& record) const {
        record.cropOriginX = x;
        record.cropOriginY = y;
        record.cropWidth = width;
        record.cropHeight = height;
    }
};

// Empty for a request that wants the whole image.
inline KorvoDngRect regionOf(const decInfo& request) {
    return {request.rdTop, request.rdLeft, request.rdBottom, request.rdRight};
}

inline void setRegion(decInfo& request, const KorvoDngRect& region) {
    request.rdTop = region.top;
    request.rdLeft = region.left;
    request.rdBottom = region.bottom;
    request.rdRight = region.right;
}

// The part of the active area to develop for `region`: grown so that demosaicing and the opcodes see the
// neighbours that they see in a whole decode, and starting on a multiple of `period`. Empty if the region
// misses the active area.
KorvoDngRect regionWithMargins(const KorvoDngRect& region, const DefaultCrop& crop,
                               const KorvoDngRect& activeBounds, const KorvoDngPoint& period);

}  // namespace korvo::dng
