/*
 * Builds, sizes and frees the state that the GIF decoding calls share. DRAVI_InitializeGIF fixes
 * the order of the steps: createState, the header, setFittedSize, placeOutput and then any canvas.
 * The header comes before the sizing because the line buffer and the grid follow from the screen
 * size. Until the state is handed over, a StatePtr holds it, so a failed step frees what the
 * earlier ones allocated.
 */
#include "formats/gif/state.h"

#include <utility>

#include "formats/common/fit.h"
#include "formats/gif/canvas.h"
#include "formats/gif/colors.h"
#include "formats/gif/string_table.h"
#include "foundation/dec_info.h"
#include "foundation/pixel_format.h"

namespace korvo::formats::gif {
namespace {

// Overwrites the field without freeing it, so the field must own nothing beforehand.
template <class T>
bool allocate(T*& field, size_t count = 1) {
    field = Buffer<T>::zeroed(count).release();
    return field != nullptr;
}

// Centres the screen in the caller's buffer. Rotated output gets no layout, and so is never written.
void placeOutput(GIFDecoderInfo& state, const Request& request, uint8_t* out) {
    // writePixels and decodeOverBackground both test for a pixelStep of 0 before they write.
    if (request.quarterTurns() != 0) {
        state.rowStride = state.pixelStep = 0;
        return;
    }
    const auto placement = request.place(fittedSize(state));
    // Replaces the packed stride from setFittedSize, and needs the pixelStep that was set there.
    state.rowStride = placement.rowStep * state.pixelStep;
    if (out) state.outputStart = out + placement.start * outputPixelSize(state.outputFormat);
}

}  // namespace

// The 0 ends up in pixelStep, which makes writePixels return before it touches the output.
int outputPixelSize(PixelFormat format) {
    const bool supported = hasPixelEntries(format) || format == KORVO_PIXEL_RGB565 ||
                           format == KORVO_PIXEL_RGB888 || format == KORVO_PIXEL_INDEX8;
    return supported ? bytesPerPixel(format) : 0;
}

StatePtr createState(InputIO* source, PixelFormat format) {
    StatePtr state(allocateRecord<GIFDecoderInfo>().release());
    if (!source || !state || !DRAVI_CreateGIFDecoderInfo(state.get()) ||
        !enlistHandle(state.get(), HandleKind::GifState)) {
        return nullptr;
    }
    state->input->source = source;
    state->outputFormat = format;
    state->transparentIndex = kNoTransparentIndex;
    return state;
}

// The move has to be spelled out, since a local named inside a conditional expression is not moved
// implicitly.
StatePtr openFirstImage(DecInfo* info, Size request, bool animated, void* out) {
    StatePtr state(DRAVI_InitializeGIF(info, request.width, request.height, animated, out));
    return state && DRAVI_SeekImageData(nullptr, state.get()) ? std::move(state) : nullptr;
}

// Both failures return before any size is changed, so the state keeps its old geometry.
bool setFittedSize(GIFDecoderInfo& state, Size fitted, uint32_t sampleSize) {
    if (!isOutputSize(fitted)) return false;
    // Allocated once, since its size depends on the screen and not on the fitted size. The extra
    // bytes are for writeString, which stores four even for a string of one.
    if (!state.lineBuffer && !allocate(state.lineBuffer, lineBufferSize(state) + kStringHeadSize))
        return false;
    state.fittedWidth = fitted.width;
    state.fittedHeight = fitted.height;
    const Size grid = sampleGrid(screenSize(state), fitted, sampleSize);
    state.gridWidth = grid.width;
    state.gridHeight = grid.height;
    // The stride counts units of pixelStep, so a packed row 100 pixels wide has a stride of 100 in
    // RGB565 but 400 in a four-byte format. writePixels divides by pixelStep to get back to
    // pixels.
    state.pixelStep = state.outputFormat == KORVO_PIXEL_RGB565 ? 1 : outputPixelSize(state.outputFormat);
    state.rowStride = fitted.width * state.pixelStep;
    // A canvas has the fitted size, so one made for the old size cannot be kept.
    std::free(std::exchange(state.canvas, nullptr));
    return true;
}

}  // namespace korvo::formats::gif

using namespace korvo::formats;
using namespace korvo::formats::gif;

// Stops at the first failure and frees nothing itself; that is left to the owner of the state.
// Each holder is allocated before the tables that hang from it.
int DRAVI_CreateGIFDecoderInfo(GIFDecoderInfo* state) {
    if (!allocate(state->input) || !allocate(state->input->buffer, KORVO_GIF_WINDOW_SIZE)) return 0;
    // With no unread bytes yet, the first request for data fills the window from the source.
    state->input->next = state->input->buffer;
    return allocate(state->globalColors, KORVO_GIF_COLOR_COUNT) &&
           allocate(state->localColors, KORVO_GIF_COLOR_COUNT) && allocate(state->translation) &&
           allocate(state->translation->prefix, KORVO_GIF_CODE_COUNT) &&
           allocate(state->translation->suffix, KORVO_GIF_CODE_COUNT) &&
           allocate(state->translation->length, KORVO_GIF_CODE_COUNT);
}

// Accepts a partly built state, as free ignores null. Tables go before the structs that point to
// them, and the source is left alone.
void DRAVI_DelGIFDecoderInfo(GIFDecoderInfo* state) {
    if (!state) return;
    korvo::withdrawHandle(state);
    if (state->input) std::free(state->input->buffer);
    if (state->translation) {
        std::free(state->translation->prefix);
        std::free(state->translation->suffix);
        std::free(state->translation->length);
    }
    std::free(state->input);
    std::free(state->translation);
    std::free(state->globalColors);
    std::free(state->localColors);
    std::free(state->lineBuffer);
    std::free(state->canvas);
    std::free(state);
}

// The caller owns the result, which is not stored in the handle here.
GIFDecoderInfo* DRAVI_InitializeGIF(DecInfo* info, int width, int height, int animated, void* out) {
    const korvo::DecInfoInUse use(info);
    if (!use || !isOutputSize({width, height})) return nullptr;
    StatePtr state = createState(info->source, info->outputFormat);
    if (!state || !DRAVI_ParseGIFHeader(nullptr, state.get())) return nullptr;

    const Request request({width, height}, info->options);
    if (!setFittedSize(*state, request.outputSize(screenSize(*state)), info->sampleSize)) return nullptr;
    state->oneToOne = fittedSize(*state) == screenSize(*state);
    placeOutput(*state, request, static_cast<uint8_t*>(out));
    info->outputWidth = state->fittedWidth;
    info->outputHeight = state->fittedHeight;

    state->animated = animated != 0;
    // Must follow setFittedSize, which frees any canvas.
    if (animated && !createCanvas(*state, kUnpainted)) return nullptr;
    return state.release();
}

namespace korvo::formats::gif {

void releaseGifState(DecInfo& info) {
    if (GIFDecoderInfo* state = stateOf(&info)) {
        // Cleared first, so that the handle does not point to a freed state.
        info.formatState = nullptr;
        DRAVI_DelGIFDecoderInfo(state);
    }
}

}  // namespace korvo::formats::gif

// A call that decodes with the state keeps it; the state of another format is left to its own release.
int ZIRUDERORI_DeleteGIFInfo(DecInfo* info) {
    // Only this check gives 0. Past it the result is 1, even if there was no GIF state to release.
    if (korvo::usedOnThisThread(info, korvo::HandleKind::DecInfo)) return 0;
    const korvo::Hidden alone(info, korvo::HandleKind::DecInfo);
    if (alone) releaseGifState(*info);
    return 1;
}
