// Choosing the size of the picture, and the scale at which the transforms run.
#pragma once

#include "foundation/geometry.h"
#include "jpeg/decoder/decoder_info.h"

namespace korvo {

struct SizeRequest {
    Size canvas;           // as the caller sees it, after rotation; both sides positive
    uint32_t options = 0;  // rotation and sizing
    int decodeMode = kModeExact;
    bool sampled = false;      // a sample size was given, so a small image is enlarged to the canvas
    Size thumbnailLimit;       // kModeThumbnail enlarges no further than this
    bool regionClone = false;  // truncates where others round up, and never goes below 1/8
    bool entropyOnly = false;  // nothing will be transformed
};

// Reads only the frame facts, the first scan's component count and the pixel format of `frame`.
OutputGeometry planOutput(const DecoderState& frame, const SizeRequest& request);

// The rotation that a picture written in `format` receives of those that `options` ask for.
uint32_t rotationFor(PixelFormat format, uint32_t options);

// The smallest scale, down to 1/8, that still covers the side that shrinks least.
int coveringScaleIndex(Size image, Size output);

// value / divisor to the nearest integer, halves going up.
constexpr int divideToNearest(int64_t value, int64_t divisor) {
    return static_cast<int>((2 * value + divisor) / (2 * divisor));
}

constexpr Size turned(Size size, uint32_t rotation) {
    return isQuarterTurn(rotation) ? Size{size.height, size.width} : size;
}

}  // namespace korvo
