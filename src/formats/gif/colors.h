// Colour tables, whose entries are built in the form that suits the output format.
#pragma once

#include <korvo/gif.h>

#include "formats/common/opaque_pixels.h"

namespace korvo::formats::gif {

inline constexpr int32_t kNoTransparentIndex = -1;

// Whether entries are finished 32-bit pixels, rather than three 10-bit fields.
constexpr bool hasPixelEntries(PixelFormat format) {
    return format == KORVO_PIXEL_RGBA8888 || format == KORVO_PIXEL_BGRA8888;
}

// Fills a whole table: `count` entries from `triples`, and zeros after them.
void buildColorTable(const uint8_t* triples, int count, PixelFormat format, uint32_t* table);

// The index that is transparent in the current image.
inline int32_t transparentIndexOf(const GIFDecoderInfo& state) {
    return state.transparent ? state.transparentIndex : kNoTransparentIndex;
}

// The index that stands for pixels that the current image does not supply.
inline uint8_t fillIndexOf(const GIFDecoderInfo& state) {
    return static_cast<uint8_t>(state.transparent ? state.transparentIndex : state.backgroundIndex);
}

}  // namespace korvo::formats::gif
