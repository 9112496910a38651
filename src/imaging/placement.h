// Where a scaled picture lies on its canvas.
#pragma once

#include <korvo/imaging/transform.h>

#include <algorithm>

#include "imaging/planes.h"

namespace korvo::imaging {

struct Placement {
    Size canvas;
    Size picture;
    int x;
    int y;

    // A picture that is its own canvas.
    static Placement whole(Size picture) { return {picture, picture, 0, 0}; }

    static Placement of(const KvTransformDesc& desc) {
        return {
            {desc.canvas_width, desc.canvas_height}, {desc.scaled_width, desc.scaled_height}, desc.x, desc.y};
    }

    // The other members may be used only if this holds.
    bool valid() const {
        return std::min({canvas.width, canvas.height, picture.width, picture.height, x, y}) >= 0;
    }

    // The top left part of the picture that fits. A side is negative if it starts off the canvas.
    Size visible() const {
        return {std::min(picture.width, canvas.width - x), std::min(picture.height, canvas.height - y)};
    }

    bool clipped() const { return visible() != picture; }
    bool coversCanvas() const { return visible() == canvas; }
};

// Copies the top left `size` of a packed image of 4-byte pixels, `width` pixels a row, to where `place` puts
// its picture on `canvas`, a packed image of `place.canvas`.
inline void pastePixels(uint8_t* image, int width, Size size, const Placement& place, uint8_t* canvas) {
    const Plane to = packedPlane(canvas, place.canvas.width, kRgbaBytes);
    copyPlane(packedPlane(image, width, kRgbaBytes), to.from(ptrdiff_t{place.x} * kRgbaBytes, place.y), size,
              kRgbaBytes);
}

}  // namespace korvo::imaging
