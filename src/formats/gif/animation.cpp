// Playing an animation, one frame for each call.
#include <korvo/gif.h>

#include "formats/gif/canvas.h"
#include "formats/gif/colors.h"
#include "formats/gif/state.h"
#include "foundation/dec_info.h"

using namespace korvo::formats::gif;

namespace {

// The handle's state, with a canvas; null, with no state left on the handle, on failure.
GIFDecoderInfo* prepareAnimation(DecInfo* info, int width, int height) {
    if (!info->formatState)
        info->formatState = openFirstImage(info, {width, height}, true, nullptr).release();
    GIFDecoderInfo* state = stateOf(info);
    if (!state) return nullptr;
    state->animated = 1;
    if (state->canvas || createCanvas(*state, state->transparent ? kUnpainted : kClearWhite)) return state;
    releaseGifState(*info);
    return nullptr;
}

}  // namespace

int ZIRUDERORI_DecodeAGIF(DecInfo* info, void* out, int width, int height) {
    const korvo::DecInfoInUse use(info);
    if (!use || !out || !hasPixelEntries(info->outputFormat)) return KORVO_GIF_FAILED;
    GIFDecoderInfo* state = prepareAnimation(info, width, height);
    if (!state || !state->imagePending) return KORVO_GIF_FAILED;

    // Rows that the frame does not reach, for whatever reason, show the canvas.
    state->outputStart = static_cast<uint8_t*>(out);
    const int32_t rows = std::min(height, state->fittedHeight);
    for (int32_t row = 0; row < rows; ++row) showCanvasRow(*state, row, state->outputStart);
    state->currentRow = state->imageTop;
    if (!DRAVI_DecodeGIFImage(state->input->source, state, out)) return KORVO_GIF_FAILED;

    if (DRAVI_SeekImageData(nullptr, state)) {
        info->gifDuration = state->delay;
        return KORVO_GIF_MORE_FRAMES;
    }
    info->gifDuration = 0;
    state->imageTop = 0;
    return KORVO_GIF_LAST_FRAME;
}

int ZIRUDERORI_AborAGIF() { return 0; }
int ZIRUDERORI_DecodeAGIFIter() { return 0; }
int ZIRUDERORI_AbortGIFIter() { return 0; }
