// Decoding a rectangle that may overhang its image: the visible part is decoded, and put in its place.
#pragma once

#include <korvo/kv.h>
#include <korvo/png.h>

#include <optional>

#include "bindings/convenience/front_end.h"
#include "foundation/geometry.h"

namespace korvo {

inline constexpr char kTagRegion[] = "KvBitmapRegionDecoder";

// Nothing when the rectangle misses the image.
std::optional<Rect> visiblePart(Rect rect, Size image);

// The pixel format that a KORVO_REGION_... selector asks of a JPEG; nothing for any other number.
std::optional<PixelFormat> jpegFormat(int selector);

// What the two below answer, beside their decoder's 1 or 0, when a temporary block cannot be had.
inline constexpr int kRegionNoMemory = -1;

// KvDoDecodeRegionEx and KvDoDecodeRegionPNGEx without their log lines.
int decodeClippedJpeg(DecInfo& info, void* out, Rect rect, int selector, int sampleSize);
int decodeClippedPng(PngTileIndex& index, void* out, Rect rect, int selector, int sampleSize);

}  // namespace korvo
