// Plane views and the YUV 4:2:0 layouts.
#pragma once

#include <korvo/constants.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/arithmetic.h"
#include "foundation/geometry.h"
#include "foundation/pixel_format.h"

namespace korvo::imaging {

template <class Byte>
struct PlaneOf {
    Byte* data;
    ptrdiff_t pitch;  // bytes from row to row

    Byte* row(ptrdiff_t y) const { return data + y * pitch; }
    // The part of the plane that starts `bytes` into row `y`.
    PlaneOf from(ptrdiff_t bytes, ptrdiff_t y) const { return {row(y) + bytes, pitch}; }
};
using Plane = PlaneOf<uint8_t>;
using ConstPlane = PlaneOf<const uint8_t>;

template <class Byte>
PlaneOf<Byte> packedPlane(Byte* data, int width, int sampleBytes) {
    return {data, ptrdiff_t{width} * sampleBytes};
}

// Whether a caller's plane of `size` samples of `sampleBytes` each, rows `pitch` bytes apart, can be
// walked: a row fits its pitch and no offset into the plane overflows. A pitch of 0, which reads every
// row as the first, is one that fits.
inline bool rowsFitPitch(int64_t pitch, Size size, int sampleBytes) {
    const std::optional<size_t> rowBytes = checkedProduct(size.width, sampleBytes);
    if (!rowBytes || pitch < 0 || (pitch != 0 && std::cmp_less(pitch, *rowBytes))) return false;
    return checkedProduct(pitch, size.height).has_value();
}

// How the chroma of a 4:2:0 image is stored. Code that only moves or scales it need not know which
// of a pair's bytes is Cb.
struct ChromaLayout {
    int planes;
    int sampleBytes;

    int64_t pitch(int lumaPitch) const { return (int64_t{lumaPitch} + 1) / 2 * sampleBytes; }
    bool operator==(const ChromaLayout&) const = default;
};
constexpr ChromaLayout kPlanarChroma{2, 1};
constexpr ChromaLayout kPairedChroma{1, 2};

// Nothing for a pixel format other than I420, NV12 and NV21.
inline std::optional<ChromaLayout> chromaLayoutOf(int format) {
    if (format == KORVO_PIXEL_I420) return kPlanarChroma;
    if (format == KORVO_PIXEL_NV12 || format == KORVO_PIXEL_NV21) return kPairedChroma;
    return std::nullopt;
}

template <class Byte>
struct YuvPlanesOf {
    PlaneOf<Byte> luma;
    std::array<PlaneOf<Byte>, 2> chroma;  // with paired chroma, the same plane twice

    // The part of the image from an even row down.
    YuvPlanesOf below(int y) const {
        return {luma.from(0, y), {chroma[0].from(0, y / 2), chroma[1].from(0, y / 2)}};
    }
};
using YuvPlanes = YuvPlanesOf<uint8_t>;
using ConstYuvPlanes = YuvPlanesOf<const uint8_t>;

// Planes in separate buffers. For paired chroma, pass the pairs as both `u` and `v`.
template <class Byte>
YuvPlanesOf<Byte> separateYuv(Byte* y, Byte* u, Byte* v, int lumaPitch, ChromaLayout layout) {
    const auto pitch = static_cast<ptrdiff_t>(layout.pitch(lumaPitch));
    return {{y, lumaPitch}, {{{u, pitch}, {v, pitch}}}};
}

// Planes that follow each other in one buffer.
template <class Byte>
YuvPlanesOf<Byte> packedYuv(Byte* data, Size size, ChromaLayout layout) {
    Byte* u = data + size.area();
    Byte* v = layout == kPlanarChroma ? u + size.chroma().area() : u;
    return separateYuv(data, u, v, size.width, layout);
}

constexpr uint64_t yuvBytes(Size size) { return size.area() + 2 * size.chroma().area(); }

// Fills a packed YUV image, of either layout, with black.
void clearYuv(uint8_t* image, Size size);

// Fills a packed single-plane image with zeros.
void clearPixels(uint8_t* image, Size size, int pixelBytes);

// Fills a packed image of 4-byte pixels, alpha last, with opaque black.
void fillOpaqueBlack(uint8_t* image, Size size);

// Copies `size` samples of `sampleBytes` each between the top left corners of two planes.
void copyPlane(Plane from, Plane to, Size size, int sampleBytes);

// Copies the 4:2:0 chroma of a picture, `samples` across and down from the top left corner of `from`, onto
// the chroma plane of the canvas on which the picture covers `place`: sample (i, j) goes to (place.x / 2 + i,
// place.y / 2 + j). Every canvas sample that covers a pixel of the picture is written; at an odd position the
// last one may lie past the samples, and takes the last of them.
void placeChroma(ConstPlane from, Size samples, Plane canvas, Rect place, int sampleBytes);

}  // namespace korvo::imaging
