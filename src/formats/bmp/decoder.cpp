// The BMP entry point and the life of its state.
#include <korvo/bmp.h>

#include <cstdlib>
#include <memory>

#include "formats/bmp/header.h"
#include "formats/bmp/row_writers.h"
#include "formats/bmp/run_length.h"
#include "formats/common/fit.h"
#include "formats/common/placement.h"
#include "foundation/dec_info.h"
#include "foundation/log.h"
#include "foundation/owning.h"

namespace korvo::formats::bmp {
namespace {

using StatePtr = Owned<BMPDecoderInfo, DRAVI_BMP_DeleteDecInfo>;

// Needs the width and height that parseHeaders stored. Fails only when the accumulators cannot be
// allocated.
bool chooseOutputSize(BMPDecoderInfo& state, const Request& request, uint32_t sampleSize) {
    const Size image{state.width, state.height};
    const Size output = request.outputSize(image);
    state.outputWidth = output.width;
    state.outputHeight = output.height;
    const Size grid = sampleGrid(image, output, sampleSize);
    state.gridWidth = grid.width;
    state.gridHeight = grid.height;
    // A stretching request takes the scaled path even if its output happens to have the image's
    // size.
    state.oneToOne = output == image && !request.stretches();
    if (state.oneToOne) return true;

    // One zeroed sum for each output column. The state owns the memory from here on, and
    // DRAVI_BMP_DeleteDecInfo frees it.
    state.accumulators = Buffer<uint32_t>::zeroed(output.width).release();
    return state.accumulators != nullptr;
}

// Without a destination or a known pixel size, outputStart is not set and the state can still
// report its sizes. ZIRUDERORI_DecodeBMP tests outputStart before it decodes.
void placeOutput(BMPDecoderInfo& state, const Request& request, uint8_t* out) {
    const int pixelSize = opaquePixelSize(state.outputFormat);
    if (pixelSize == 0 || !out) return;
    const auto placement = request.place({state.outputWidth, state.outputHeight});
    state.outputStart = out + placement.start * pixelSize;
    state.rowStep = placement.rowStep * pixelSize;
    // The start and the row step are in bytes, but the pixel step is in units of the format: 4
    // bytes with a unit of 2 make a step of 2.
    state.pixelStep = placement.pixelStep * pixelSize / pixelStepUnit(state.outputFormat);
}

int decodeUncompressed(BMPDecoderInfo* state) {
    uint8_t* out = state->outputStart;
    const int rows = state->outputHeight;
    switch (state->bitsPerPixel) {
        case 1: return DRAVI_BMP_Decode1bitBMP(state, out, rows);
        case 4: return DRAVI_BMP_Decode4bitBMP(state, out, rows);
        case 8: return DRAVI_BMP_Decode8bitBMP(state, out, rows);
        case 16: return DRAVI_BMP_Decode16bitBMP(state, out, rows);
        case 24: return DRAVI_BMP_Decode24bitBMP(state, out, rows);
        case 32: return DRAVI_BMP_Decode32bitBMP(state, out, rows);
        // The colour model check in the header code accepts depths that it does not list, so any
        // that get this far are turned down here.
        default:
            KORVO_LOG_INFO(kTagJpeg, "ZIRUDERORI_DecodeBMP : %d bits per pixel", state->bitsPerPixel);
            return KORVO_BMP_ROWS_FAILED;
    }
}

}  // namespace
}  // namespace korvo::formats::bmp

using namespace korvo::formats;
using namespace korvo::formats::bmp;

BMPDecoderInfo* DRAVI_BMP_Initialize(DecInfo* info, int width, int height, void* out) {
    const korvo::DecInfoInUse use(info);
    if (!use || !info->source || !isOutputSize({width, height})) return nullptr;
    const Request request({width, height}, info->options);

    // Held by the owner whose deleter also frees the colour table and the accumulators, so each
    // early return below releases whatever has been allocated by then.
    StatePtr state(korvo::allocateRecord<BMPDecoderInfo>().release());
    if (!state) return nullptr;
    state->source = info->source;
    state->outputFormat = info->outputFormat;
    if (!parseHeaders(*state)) {
        KORVO_LOG_INFO(korvo::kTagJpeg, "DRAVI_BMP_Initialize : headers refused");
        return nullptr;
    }
    if (!chooseOutputSize(*state, request, info->sampleSize)) return nullptr;
    placeOutput(*state, request, static_cast<uint8_t*>(out));

    info->outputWidth = static_cast<uint32_t>(state->outputWidth);
    info->outputHeight = static_cast<uint32_t>(state->outputHeight);
    // Comes before formatState is set, so that a failure here does not leave info pointing at a
    // state that is freed on return.
    if (!korvo::enlistHandle(state.get(), korvo::HandleKind::BmpState)) return nullptr;
    info->bmpReady = 1;
    info->formatState = state.get();
    // The caller now owns the state, and info->formatState is a second pointer to it that owns
    // nothing.
    return state.release();
}

void DRAVI_BMP_DeleteDecInfo(BMPDecoderInfo* state) {
    if (!state) return;
    // Withdrawn while the memory is still allocated, so that the handle never names a freed block.
    korvo::withdrawHandle(state);
    std::free(state->colorTable);
    std::free(state->accumulators);
    std::free(state);
}

// Detaches a BMP state from info without freeing it. The answer is 1 even when there was none to
// detach.
int ZIRUDERORI_AbortBMPIter(DecInfo* info) {
    const korvo::Hidden alone(info, korvo::HandleKind::DecInfo);
    if (!alone) return 0;
    // The state of another format stays for its own release.
    if (korvo::formatStateAs(*info, korvo::HandleKind::BmpState)) info->formatState = nullptr;
    return 1;
}

int ZIRUDERORI_DecodeBMP(DecInfo* info, void* out, int width, int height) {
    const korvo::DecInfoInUse use(info);
    if (!use) return 0;
    // Owned for the length of this call, so the state is deleted on return whether or not the rows
    // decode.
    const StatePtr state(DRAVI_BMP_Initialize(info, width, height, out));
    if (!state) return 0;
    const bool decoded =
        state->outputStart && (state->runLength ? decodeRunLength(*state)
                                                : decodeUncompressed(state.get()) != KORVO_BMP_ROWS_FAILED);
    // Must be cleared on success and failure alike, because the state that it points to is deleted
    // when this function returns.
    info->formatState = nullptr;
    return decoded;
}
