// Decoding a rectangle that may overhang its image: the visible part is decoded, and put in its place.
#pragma once

#include <korvo/kv.h>
#include <korvo/png.h>

#include <optional>

#include "bindings/convenience/front_end.h"
#include "foundation/geometry.h"

namespace korvo {

inline constexpr char kTagRegion[] = "KvBitmapRegionDecoder";

// floor(value / divisor), for a divisor above 0.
constexpr int64_t floorDiv(int64_t value, int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// A rectangle of an image on the grid of a sample size s. Output pixel (i, j) stands for pixel
// (floor(x / s) + i, floor(y / s) + j) of the scaled image, which has every cell of s x s pixels that holds
// a pixel of the image: a cell that the image ends in is part of it.
struct GridPlacement {
    Size canvas;  // the rectangle's sides over s
    Rect target;  // where the cells of the scaled image lie in the output
    Rect cells;   // which cells they are

    bool coversCanvas() const { return target == Rect::at(0, 0, canvas); }
};

// Nothing when the rectangle shows no cell of the image.
std::optional<GridPlacement> placeOnGrid(Rect rect, Size image, int32_t sampleSize);

// The part of a rectangle inside the image; nothing when it misses the image.
std::optional<Rect> visiblePart(Rect rect, Size image);

// The pixel format that a KORVO_REGION_... selector asks of a JPEG; nothing for any other number.
std::optional<PixelFormat> jpegFormat(int selector);

// What the two below answer, beside their decoder's 1 or 0, when a temporary block cannot be had.
inline constexpr int kRegionNoMemory = -1;

// KvDoDecodeRegionEx and KvDoDecodeRegionPNGEx without their log lines.
int decodeClippedJpeg(DecInfo& info, void* out, Rect rect, int selector, int sampleSize);
int decodeClippedPng(PngTileIndex& index, void* out, Rect rect, int selector, int sampleSize);

}  // namespace korvo
