// Writing decoded rows of colour indices to the output, in the order that they are stored.
#include <korvo/gif.h>

#include "formats/gif/canvas.h"
#include "formats/gif/colors.h"
#include "formats/gif/state.h"
#include "foundation/byte_reader.h"

namespace korvo::formats::gif {
namespace {

// Pass 0 stands for rows in order; the others are those of GIF89a, appendix E.
constexpr int kLastPass = 4;
constexpr struct {
    int32_t firstRow;
    int32_t step;
} kPasses[kLastPass + 1] = {{0, 1}, {0, 8}, {4, 8}, {2, 4}, {1, 2}};

bool stepRow(GIFDecoderInfo& state) {
    int32_t& pass = state.interlacePass;
    if (pass < 0 || pass > kLastPass) return false;
    state.currentRow += kPasses[pass].step;
    while (pass != 0 && state.currentRow >= state.imageTop + state.imageHeight) {
        pass = pass == kLastPass ? 0 : pass + 1;
        if (pass != 0) state.currentRow = state.imageTop + kPasses[pass].firstRow;
    }
    return true;
}

// Writes `count` pixels from (column, row) on. nextIndex() gives the colour index of each in turn.
template <class NextIndex>
void writePixels(const GIFDecoderInfo& state, void* out, uint32_t column, uint32_t row, int count,
                 NextIndex nextIndex) {
    const PixelFormat format = state.outputFormat;
    const int64_t y = int64_t{row} - (format == KORVO_PIXEL_INDEX8 ? state.paletteRowOrigin : 0);
    if (state.pixelStep == 0 || y < 0 || count <= 0) return;
    const int pixelSize = outputPixelSize(format);
    uint8_t* pixels =
        static_cast<uint8_t*>(out) + (y * (state.rowStride / state.pixelStep) + column) * pixelSize;

    const auto nextEntry = [&nextIndex, colors = state.activeColors,
                            transparent = transparentIndexOf(state)] {
        const uint8_t index = nextIndex();
        const uint32_t entry = colors[index];
        return index == transparent ? 0 : entry;
    };
    if (format == KORVO_PIXEL_INDEX8) {
        std::generate_n(pixels, count, nextIndex);
    } else if (hasPixelEntries(format)) {
        for (int x = 0; x < count; ++x) storeUnaligned<uint32_t>(pixels + x * sizeof(uint32_t), nextEntry());
    } else {
        storeColors(pixels, pixelSize, count, format, [&](size_t) { return narrowColor(nextEntry()); });
    }
}

// Which output pixels a scaled row fills, and where in the line buffer each comes from.
struct ScaledColumns {
    uint32_t first;
    uint32_t count;
    Stepper sources;
    uint32_t sourceOrigin;
};

// Indices and colours alike are sampled on the screen's grid, so that each output pixel shows the screen
// pixel under its middle wherever the image lies.
ScaledColumns scaledColumns(const GIFDecoderInfo& state) {
    const PointSampler sampler = columnSampler(state);
    const Range image = imageColumns(state);
    const Range outputs = sampler.outputsOf(image);
    return {outputs.begin, outputs.size(), sampler.sourcesFrom(outputs.begin), image.begin};
}

}  // namespace
}  // namespace korvo::formats::gif

using namespace korvo::formats;
using namespace korvo::formats::gif;

int DRAVI_WriteGIFOneToOneRow(GIFDecoderInfo* state, void* out) {
    if (state->currentRow < 0 || state->currentRow >= std::min(state->screenHeight, state->fittedHeight))
        return 1;
    const Range columns = imageColumns(*state);
    const int count = std::min<int>(columns.end, state->fittedWidth) - state->imageLeft;
    writePixels(*state, out, columns.begin, state->currentRow, count,
                [indices = state->lineBuffer]() mutable { return *indices++; });
    return 1;
}

int DRAVI_DownsizeGIFRow(GIFDecoderInfo* state, void* out) {
    const Range rows = currentOutputRows(*state);
    for (uint32_t row = rows.begin; row < rows.end; ++row) {
        ScaledColumns columns = scaledColumns(*state);
        writePixels(*state, out, columns.first, row, static_cast<int>(columns.count),
                    [columns, indices = state->lineBuffer]() mutable {
                        return indices[columns.sources.next() - columns.sourceOrigin];
                    });
    }
    return 1;
}

int DRAVI_WriteAGIFOneToOneRow(GIFDecoderInfo* state, void* out) {
    showCanvasRow(*state, state->currentRow, static_cast<uint8_t*>(out));
    return 1;
}

// The canvas is kept at the fitted size, so nothing is left to scale.
int DRAVI_DownsizeAGIFRow(GIFDecoderInfo* state, void* out) { return DRAVI_WriteAGIFOneToOneRow(state, out); }

int DRAVI_WriteTheLine(GIFDecoderInfo* state, void* out) {
    if (state->animated) {
        DRAVI_WriteAGIFOneToOneRow(state, out);
    } else if (state->oneToOne && fittedSize(*state) == screenSize(*state)) {
        DRAVI_WriteGIFOneToOneRow(state, out);
    } else {
        DRAVI_DownsizeGIFRow(state, out);
    }
    return stepRow(*state);
}

int DRAVI_MakeFrameLineBuffer(GIFDecoderInfo* state) {
    composeCurrentRow(*state);
    return stepRow(*state);
}
