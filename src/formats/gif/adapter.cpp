// The steps by which a graphics library's decoder adapter drives the GIF decoder.
#include <korvo/gif.h>

#include "formats/common/fit.h"
#include "formats/gif/blocks.h"
#include "formats/gif/colors.h"
#include "formats/gif/state.h"
#include "foundation/dec_info.h"

using korvo::Buffer;
using korvo::Size;
using namespace korvo::formats;
using namespace korvo::formats::gif;

namespace {

constexpr int kMaxBufferSlots = 4;

}  // namespace

// Builds and checks a new state apart from the handle, then attaches it, fits the output to the
// sample size and looks for the first image. The result is 1 only if that image was found, and the
// input then stands at its first sub-block.
int ZIRUDERORI_ParseGIFHeader_SKIA(InputIO* source, DecInfo* info, int sampleSize, int animated) {
    const korvo::DecInfoInUse use(info);
    if (!use || sampleSize < 1) return 0;
    StatePtr parsed = createState(source, info->outputFormat);
    if (!parsed || !readHeader(*parsed)) return 0;
    const Size screen = screenSize(*parsed);
    info->imageWidth = screen.width;
    info->imageHeight = screen.height;
    if (animated && !screen.fitsInside({KORVO_MAX_SIDE, KORVO_MAX_SIDE})) return 0;

    // A failure above this point leaves the handle's earlier state attached, and the new one is
    // freed by its owner. From here on the handle holds the new state, even when a later step
    // fails.
    releaseGifState(*info);
    GIFDecoderInfo* state = parsed.release();
    info->formatState = state;

    const Size fitted = sampledSize(screen, sampleSize, SideRounding::Down);
    if (!setFittedSize(*state, fitted, static_cast<uint32_t>(sampleSize))) return 0;
    info->outputWidth = fitted.width;
    info->outputHeight = fitted.height;
    state->oneToOne = sampleSize == 1;
    state->animated = animated != 0;
    return DRAVI_SeekImageData(nullptr, state);
}

int DRAVI_InitializeGIF_SKIA(GIFDecoderInfo* state, int width, int height) {
    return state && setFittedSize(*state, {width, height});
}

int ZIRUDERORI_SetGIF_SKIA(DecInfo* info, int width, int height) {
    const korvo::DecInfoInUse use(info);
    if (!use) return 0;
    GIFDecoderInfo* state = stateOf(info);
    if (!DRAVI_InitializeGIF_SKIA(state, width, height)) return 0;
    // Cleared even if the requested size equals the screen's, unlike a parse with sample size 1.
    state->oneToOne = 0;
    return 1;
}

// Reports on the image that was found last. Only `transparentIndex` must be given; it receives -1
// when no colour is transparent. The delay is in milliseconds.
int ZIRUDERORI_GetColorInfo(DecInfo* info, int* colorCount, int* transparentIndex, int* delay) {
    const korvo::DecInfoInUse use(info);
    if (!use) return 0;
    const GIFDecoderInfo* state = stateOf(info);
    if (!state || !transparentIndex) return 0;
    *transparentIndex = state->transparentIndex;
    if (colorCount) *colorCount = state->activeColorCount;
    if (delay) *delay = state->delay;
    return 1;
}

uint32_t* ZIRUDERORI_GetColorMap(DecInfo* info) {
    const korvo::DecInfoInUse use(info);
    if (!use) return nullptr;
    const GIFDecoderInfo* state = stateOf(info);
    if (!state) return nullptr;
    // This is the state's own table and not a copy. Finding the next image may make another table
    // the active one.
    uint32_t* colors = state->activeColors;
    if (info->outputFormat == KORVO_PIXEL_BGRA8888) {
        std::transform(colors, colors + state->activeColorCount, colors, swapRedAndBlue);
    }
    return colors;
}

// The slots start out null, so a table that was only partly filled can still go to
// `ZIRUDERORI_DeleteGIFInfo_SKIA`.
void** ZIRUDERORI_SetDecodeAGIFBuffer(void*, void*, int count) {
    return count <= kMaxBufferSlots ? Buffer<void*>::zeroed(count).release() : nullptr;
}

void ZIRUDERORI_DeleteGIFInfo_SKIA(void** table, int count) {
    if (!table) return;
    // Each slot must be null or hold memory that `std::free` accepts, and `count` must not exceed
    // the number of slots allocated.
    for (int i = 0; i < count; ++i) std::free(table[i]);
    std::free(table);
}
