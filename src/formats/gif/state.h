// The life of a GIFDecoderInfo, and the geometry that follows from its fields.
#pragma once

#include <korvo/gif.h>

#include <algorithm>

#include "formats/common/placement.h"
#include "formats/common/sampling.h"
#include "foundation/dec_info.h"
#include "foundation/owning.h"

namespace korvo::formats::gif {

using StatePtr = Owned<GIFDecoderInfo, DRAVI_DelGIFDecoderInfo>;

// Null unless the handle holds a GIF's state.
inline GIFDecoderInfo* stateOf(const DecInfo* info) {
    return info ? static_cast<GIFDecoderInfo*>(formatStateAs(*info, HandleKind::GifState)) : nullptr;
}

// Frees the handle's GIF state, if it holds one; the state of another format stays.
void releaseGifState(DecInfo& info);

// A state that has read nothing yet, or null.
StatePtr createState(InputIO* source, PixelFormat format);

// A state that stands at the data of the first image, or null.
StatePtr openFirstImage(DecInfo* info, Size request, bool animated, void* out);

// Sizes the output as packed rows, which drops any canvas. False for an empty size or a lack of memory.
// The grid is the fitted size, or the one that `sampleSize` lays over the screen (see sampleGrid).
bool setFittedSize(GIFDecoderInfo& state, Size fitted, uint32_t sampleSize = 1);

// 0 for a format that cannot be written.
int outputPixelSize(PixelFormat format);

// A row may be followed by the whole of the longest string.
inline uint32_t lineBufferSize(const GIFDecoderInfo& state) {
    return state.screenWidth + KORVO_GIF_CODE_COUNT;
}

inline Size screenSize(const GIFDecoderInfo& state) { return {state.screenWidth, state.screenHeight}; }
inline Size fittedSize(const GIFDecoderInfo& state) { return {state.fittedWidth, state.fittedHeight}; }

// The screen columns that the current image covers.
inline Range imageColumns(const GIFDecoderInfo& state) {
    return {static_cast<uint32_t>(std::min(state.imageLeft, state.screenWidth)),
            static_cast<uint32_t>(std::min(state.imageLeft + state.imageWidth, state.screenWidth))};
}

inline PointSampler columnSampler(const GIFDecoderInfo& state) {
    return PointSampler(state.screenWidth, state.fittedWidth, state.gridWidth);
}

// The output rows that show the current row; none when it lies off the screen.
inline Range currentOutputRows(const GIFDecoderInfo& state) {
    if (state.currentRow < 0 || state.currentRow >= state.screenHeight) return {};
    return PointSampler(state.screenHeight, state.fittedHeight, state.gridHeight).outputsOf(state.currentRow);
}

}  // namespace korvo::formats::gif
