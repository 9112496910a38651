// Decoding the rows of an uncompressed BMP, at their own size or scaled.
#include <korvo/bmp.h>

#include <algorithm>

#include "formats/bmp/header.h"
#include "formats/bmp/pixels.h"
#include "formats/bmp/row_writers.h"
#include "formats/common/four_point.h"
#include "formats/common/stored_rows.h"

namespace korvo::formats::bmp {
namespace {

// Rows are produced in the order they are stored, which is usually bottom first.
int32_t outputRow(const BMPDecoderInfo& state, int32_t produced) {
    return state.topDown ? produced : state.outputHeight - 1 - produced;
}

// This and the next return how many of the first `rows` output rows they wrote before the data ended.
template <class Pixels>
int32_t copyRows(const BMPDecoderInfo& state, StoredRows& stored, uint8_t* start, int32_t rows,
                 Pixels pixels) {
    for (int32_t i = 0; i < rows; ++i) {
        const uint8_t* row = stored.row(static_cast<uint32_t>(i));
        if (!row) return i;
        writePlacedRow(state, start, outputRow(state, i), row, pixels);
    }
    return rows;
}

template <class Sums, class Pixels>
int32_t scaleRows(const BMPDecoderInfo& state, StoredRows& stored, uint8_t* start, int32_t rows,
                  Pixels pixels) {
    const auto* sums = reinterpret_cast<const uint8_t*>(state.accumulators);
    int32_t written = 0;
    scaleFourPoint(
        {state.width, state.height}, {state.outputWidth, state.outputHeight},
        {state.gridWidth, state.gridHeight}, state.accumulators,
        [&](uint32_t index) { return stored.row(index); },
        [pixels](const uint8_t* row, uint32_t x) { return Sums::term(pixels(row, x)); },
        [&](int32_t i) {
            if (i >= rows) return;
            writePlacedRow(state, start, outputRow(state, i), sums, Sums{});
            written = i + 1;
        },
        state.topDown ? StoredOrder::TopFirst : StoredOrder::BottomFirst);
    return written;
}

struct BlackPixels {
    Color operator()(const uint8_t*, size_t) const { return 0; }
};

bool stalled(const InputIO& source) {
    const bool isFile = source.type == KORVO_SOURCE_PATH || source.type == KORVO_SOURCE_STDIO;
    return isFile && source.position < source.size;
}

template <int Depth, class Sums = WideSums, class Pixels>
int decodeRows(const BMPDecoderInfo& state, void* out, int rows, Pixels pixels) {
    StoredRows stored;
    // Run-length data are no rows, whatever their depth.
    if (!out || state.bitsPerPixel != Depth || state.runLength ||
        !stored.open(*state.source, state.dataOffset, static_cast<size_t>(rowSize(state)))) {
        return KORVO_BMP_ROWS_FAILED;
    }
    auto* start = static_cast<uint8_t*>(out);
    rows = std::min(rows, state.outputHeight);
    const int32_t written = state.oneToOne ? copyRows(state, stored, start, rows, pixels)
                                           : scaleRows<Sums>(state, stored, start, rows, pixels);
    // Rows that the data end before are opaque black, so that a buffer used before never shows through.
    for (int32_t i = written; i < rows; ++i)
        writePlacedRow(state, start, outputRow(state, i), nullptr, BlackPixels{});
    return written < rows && stalled(*state.source) ? KORVO_BMP_ROWS_STALLED : KORVO_BMP_ROWS_DONE;
}

}  // namespace
}  // namespace korvo::formats::bmp

using namespace korvo::formats::bmp;

int DRAVI_BMP_Decode1bitBMP(BMPDecoderInfo* state, void* out, int rows) {
    return decodeRows<1>(*state, out, rows, IndexedPixels<1>{state->colorTable});
}

int DRAVI_BMP_Decode4bitBMP(BMPDecoderInfo* state, void* out, int rows) {
    return decodeRows<4>(*state, out, rows, IndexedPixels<4>{state->colorTable});
}

int DRAVI_BMP_Decode8bitBMP(BMPDecoderInfo* state, void* out, int rows) {
    return decodeRows<8>(*state, out, rows, IndexedPixels<8>{state->colorTable});
}

int DRAVI_BMP_Decode16bitBMP(BMPDecoderInfo* state, void* out, int rows) {
    return decodeRows<16>(*state, out, rows,
                          BitFieldPixels{state->redMask, state->greenMask, state->blueMask, state->redShift,
                                         state->greenShift, state->blueShift});
}

int DRAVI_BMP_Decode24bitBMP(BMPDecoderInfo* state, void* out, int rows) {
    return decodeRows<24>(*state, out, rows, BgrPixels{});
}

int DRAVI_BMP_Decode32bitBMP(BMPDecoderInfo* state, void* out, int rows) {
    // The usual order, or none given, is read as it lies.
    const bool stored = state->blueShift == 0 && state->greenShift == 8 && state->redShift == 16;
    const bool unset = state->redMask == 0 && state->greenMask == 0 && state->blueMask == 0;
    if (stored || unset) return decodeRows<32, QuarteredSums>(*state, out, rows, BgrxPixels{});
    return decodeRows<32, QuarteredSums>(
        *state, out, rows, ByteFieldPixels{state->redShift, state->greenShift, state->blueShift});
}
