/*
 * Composes animation frames over a canvas that lasts from one frame to the next. For each decoded
 * row, the output rows it covers first receive the canvas, then the frame's opaque pixels, and
 * last the canvas is changed as the disposal method asks. Without a canvas, an output buffer or a
 * 32-bit pixel format, showing and composing do nothing.
 */
#include "formats/gif/canvas.h"

#include <algorithm>

#include "formats/gif/colors.h"
#include "formats/gif/state.h"
#include "foundation/byte_reader.h"

namespace korvo::formats::gif {
namespace {

// GIF89a, section 23. Every other method leaves the frame in place.
enum Disposal { kRestoreBackground = 2, kRestorePrevious = 3 };

bool isComposable(const GIFDecoderInfo& state, const uint8_t* out) {
    return state.canvas && out && hasPixelEntries(state.outputFormat);
}

// Counted in pixels, so byte offsets need a further factor of four.
size_t rowStart(const GIFDecoderInfo& state, uint32_t row) { return size_t{row} * state.fittedWidth; }

// Paints the frame's opaque pixels over one output row, and over its canvas row when they are to stay.
void paintRow(const GIFDecoderInfo& state, Range columns, uint32_t* canvas, uint8_t* out) {
    const uint8_t* indices = state.lineBuffer;
    const uint32_t* colors = state.activeColors;
    const uint32_t left = state.imageLeft;
    const int32_t transparent = transparentIndexOf(state);
    // A frame that restores the previous picture never touches the canvas, so no saved copy is
    // needed.
    const bool stays = state.disposal != kRestorePrevious;

    Stepper sources = columnSampler(state).sourcesFrom(columns.begin);
    for (size_t x = columns.begin; x < columns.end; ++x) {
        // The sampler gives screen columns, while the line buffer begins at the frame's left edge:
        // with `imageLeft` 10, screen column 12 is index 2.
        const uint8_t index = indices[sources.next() - left];
        // Without transparency this compares with -1, which no byte equals, so every pixel is
        // painted.
        if (index == transparent) continue;
        storeUnaligned(out + x * sizeof(uint32_t), colors[index]);
        if (stays) canvas[x] = colors[index];
    }
}

}  // namespace

bool createCanvas(GIFDecoderInfo& state, uint32_t fill) {
    auto canvas = Buffer<uint32_t>::uninitialized(state.fittedWidth, state.fittedHeight);
    std::fill(canvas.begin(), canvas.end(), fill);
    // The state holds the raw pointer from here on; it is null if the allocation failed.
    state.canvas = canvas.release();
    return state.canvas != nullptr;
}

void showCanvasRow(const GIFDecoderInfo& state, uint32_t row, uint8_t* out) {
    if (!isComposable(state, out) || row >= static_cast<uint32_t>(state.fittedHeight)) return;
    const uint32_t* canvas = state.canvas;
    for (size_t i = rowStart(state, row), end = rowStart(state, row + 1); i < end; ++i) {
        storeUnaligned<uint32_t>(out + i * sizeof(uint32_t), canvas[i] == kUnpainted ? 0 : canvas[i]);
    }
}

void composeCurrentRow(GIFDecoderInfo& state) {
    if (!isComposable(state, state.outputStart) || imageColumns(state).size() == 0) return;
    // With 100 screen columns on a grid of 50 cells, frame columns 10 to 19 cover output columns 5
    // to 9.
    const Range columns = columnSampler(state).outputsOf(imageColumns(state));
    const Range rows = currentOutputRows(state);
    for (uint32_t row = rows.begin; row < rows.end; ++row) {
        uint32_t* canvas = state.canvas + rowStart(state, row);
        showCanvasRow(state, row, state.outputStart);
        paintRow(state, columns, canvas, state.outputStart + rowStart(state, row) * sizeof(uint32_t));
        // The output already has the frame by now, so clearing affects only what later frames are
        // composed over, and only within this frame's columns.
        if (state.disposal == kRestoreBackground) {
            std::fill(canvas + columns.begin, canvas + columns.end,
                      state.transparent ? kUnpainted : kClearWhite);
        }
    }
}

}  // namespace korvo::formats::gif
