// Decoding the first image of a GIF over its background.
#include <korvo/gif.h>

#include <cstring>
#include <utility>

#include "formats/gif/colors.h"
#include "formats/gif/state.h"
#include "foundation/byte_reader.h"
#include "foundation/dec_info.h"

namespace korvo::formats::gif {
namespace {

// Fills the rows of the caller's buffer from `firstRow` down.
void fillBackground(const GIFDecoderInfo& state, uint8_t* out, Size buffer, int32_t firstRow) {
    if (firstRow >= buffer.height) return;
    const PixelFormat format = state.outputFormat;
    const int pixelSize = outputPixelSize(format);
    const size_t rowSize = static_cast<size_t>(buffer.width) * pixelSize;
    const uint32_t entry = state.activeColors[fillIndexOf(state)];

    uint8_t* row = out + firstRow * rowSize;
    if (format == KORVO_PIXEL_INDEX8) {
        std::memset(row, fillIndexOf(state), rowSize);
    } else if (hasPixelEntries(format)) {
        const uint32_t pixel = state.transparent ? 0 : entry;
        for (size_t offset = 0; offset < rowSize; offset += sizeof pixel) storeUnaligned(row + offset, pixel);
    } else {
        storeColors(row, pixelSize, buffer.width, format, [entry](size_t) { return narrowColor(entry); });
    }
    for (int32_t y = firstRow + 1; y < buffer.height; ++y) std::memcpy(out + y * rowSize, row, rowSize);
}

// Whether each image row, as it is decoded, overwrites the whole of the next buffer row.
bool overwritesRowByRow(const GIFDecoderInfo& state, Size buffer) {
    return buffer == screenSize(state) && buffer == fittedSize(state) && !state.interlaced &&
           state.imageTop == 0 && state.paletteRowOrigin == 0 &&
           imageColumns(state).size() == static_cast<uint32_t>(buffer.width);
}

bool decodeOverBackground(GIFDecoderInfo& state, uint8_t* out, Size buffer) {
    if (!out || !isOutputSize(buffer) || !state.imagePending || state.pixelStep == 0 ||
        fittedSize(state).area() > buffer.area()) {
        return false;
    }
    // Most images hide all of the background, and only what they fail to supply needs filling.
    const bool fillAfterwards = overwritesRowByRow(state, buffer);
    if (!fillAfterwards) fillBackground(state, out, buffer, 0);
    state.animated = 0;
    state.currentRow = state.imageTop;
    const bool decoded = DRAVI_DecodeGIFImage(state.input->source, &state, state.outputStart);
    if (fillAfterwards) fillBackground(state, out, buffer, state.currentRow);
    return decoded;
}

}  // namespace
}  // namespace korvo::formats::gif

using namespace korvo::formats::gif;

int ZIRUDERORI_DecodeGIF(DecInfo* info, void* out, int width, int height) {
    const korvo::DecInfoInUse use(info);
    if (!use) return 0;
    // An animation that has begun stands at a later frame, or at the end: its first image is gone.
    if (stateOf(info) && stateOf(info)->canvas) return 0;
    StatePtr state(stateOf(info));
    if (state) {
        info->formatState = nullptr;
        state->outputStart = static_cast<uint8_t*>(out);
    } else {
        state = openFirstImage(info, {width, height}, false, out);
        if (!state) return 0;
        info->gifTransparent = state->transparent;
    }
    return decodeOverBackground(*state, static_cast<uint8_t*>(out), {width, height});
}
