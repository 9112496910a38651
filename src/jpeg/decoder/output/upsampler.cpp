/*
 * Walks an iMCU row one row group at a time, brings each group to full resolution and passes its
 * rows to the colour converter. `nextRowOut` tells how far the current group is used up and
 * `rowGroupCounter` which group that is; `consumeRows` moves both after the rows are written.
 * `curOutputRow` is only read on the normal path, so the caller must advance it between calls.
 * With a nonzero `fusedLayout` the full-resolution buffers are bypassed, and one writer takes the
 * whole group straight from the sample rows.
 */
#include "jpeg/decoder/output/upsampler.h"

#include <algorithm>
#include <cstring>

#include "jpeg/decoder/output/row_store.h"

namespace korvo {
namespace {

// `out` receives `count * times` bytes and must not overlap `in`.
void repeatSamples(const uint8_t* __restrict in, uint8_t* __restrict out, size_t count, size_t times) {
    if (times == 1) {
        std::memcpy(out, in, count);
    } else if (times == 2) {
        for (size_t i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = in[i];
    } else {
        for (size_t i = 0; i < count; ++i) std::memset(out + times * i, in[i], times);
    }
}

// Spreads each sample of a row group over `across` x `down` pixels.
void replicate(const DecoderInfo& decoder, uint8_t* const* input, uint8_t* const* output, size_t across,
               size_t down) {
    // Whole samples are spread, so up to `across` - 1 columns beyond either edge of the window are
    // written too. For columns 5 to 10 and `across` 2, `first` is 2 and `count` is 4, which fills
    // columns 4 to 11.
    const size_t first = decoder.sourceWindow.x / across;
    const size_t count = (decoder.sourceWindow.right() + across - 1) / across - first;
    for (int row = 0; row < decoder.maxVSamp; ++row) {
        // Dividing by `down` reads the same input row `down` times running. Output keeps its true
        // image column, as the writers add `sourceWindow.x` themselves.
        repeatSamples(input[row / down] + first, output[row] + first * across, count, across);
    }
}

uint8_t** currentGroup(const DecoderInfo& decoder, int component) {
    const MainRowBuffer& buffer = *decoder.rowBuffer;
    const size_t height = decoder.upsampler->rowGroupHeight[component];
    // The step is in row pointers, so no samples move. At group 3, a component with two rows to a
    // group starts at row 6 and one with a single row at row 3.
    return buffer.sampleArrays[component] + height * buffer.rowGroupCounter;
}

// Holds only while `curOutputRow` is the first row of a group, which is why it is asked when
// `nextRowOut` is 0.
bool groupMeetsWindow(const DecoderInfo& decoder) {
    const int top = decoder.curOutputRow;
    return top < decoder.sourceWindow.bottom() && top + decoder.maxVSamp > decoder.sourceWindow.y;
}

// Makes rows of the current group ready in `colorBuf` and answers how many may be taken.
int upsampleRows(DecoderInfo& decoder, uint32_t wanted) {
    UpsamplerState& state = *decoder.upsampler;
    // A group is upsampled once, at its first row; later calls take the remaining rows from
    // `colorBuf`. A group outside the window is not upsampled, but its rows are still counted.
    if (state.nextRowOut == 0 && groupMeetsWindow(decoder)) {
        for (int c = 0; c < decoder.numComponents; ++c) {
            state.method[c](&decoder, &decoder.components[c], currentGroup(decoder, c), &state.colorBuf[c]);
        }
    }
    return static_cast<int>(std::min<uint32_t>(decoder.maxVSamp - state.nextRowOut, wanted));
}

void consumeRows(DecoderInfo& decoder, int count, uint32_t* outRowCounter) {
    UpsamplerState& state = *decoder.upsampler;
    *outRowCounter += count;
    state.nextRowOut += count;
    MainRowBuffer& buffer = *decoder.rowBuffer;
    // A fused group adds `maxVSamp` at once and so closes its group in a single step.
    if (state.nextRowOut >= decoder.maxVSamp) {
        state.nextRowOut = 0;
        ++buffer.rowGroupCounter;
    }
    // The next iMCU row may fail, or never be asked for.
    if (buffer.rowGroupCounter >= buffer.rowGroupsAvail ||
        decoder.curOutputRow + count >= decoder.sourceWindow.bottom())
        flushHeldRows(decoder);
}

void writeFusedGroup(DecoderInfo& decoder) {
    // With a layout of 2 the writer gets both luma rows; with 1 it gets the same row twice. Chroma
    // gives one row either way.
    uint8_t* const* luma = currentGroup(decoder, 0);
    decoder.colorConverter.writeFused(&decoder, luma[0], luma[decoder.fusedLayout - 1],
                                      *currentGroup(decoder, 1), *currentGroup(decoder, 2),
                                      decoder.window.width);
}

}  // namespace

void DRAVJ_SetupUpsample(DecoderInfo* decoder, SampleRows outputRows, uint32_t* outRowCounter,
                         uint32_t outRowsAvail) {
    // Suppressed output skips the writing alone. The rows are still consumed, so the counters stay
    // in step with the image.
    const bool wanted = !decoder->outputSuppressed && !decoder->keepDecoder;
    if (decoder->fusedLayout != 0) {
        if (wanted) writeFusedGroup(*decoder);
        consumeRows(*decoder, decoder->fusedLayout, outRowCounter);
        return;
    }
    const int count = upsampleRows(*decoder, outRowsAvail - *outRowCounter);
    if (wanted) decoder->colorConverter.convert(decoder, outputRows, count);
    // Consuming comes after converting, so that a flush of held rows takes in those just written.
    consumeRows(*decoder, count, outRowCounter);
}

void repeatLastRows(DecoderInfo& decoder) {
    UpsamplerState& state = *decoder.upsampler;
    // Zero means that the last row closed its group, so this steps back to the end of that group.
    // With `maxVSamp` 2 and counter 3, the state becomes row 2 of group 2, and the subtraction
    // below leaves row 1. At least one row of this iMCU row must have been handed on before.
    if (state.nextRowOut == 0) {
        state.nextRowOut = decoder.maxVSamp;
        --decoder.rowBuffer->rowGroupCounter;
    }
    const int count = std::max(decoder.fusedLayout, 1);
    state.nextRowOut -= count;
    decoder.curOutputRow -= count;
    // A counter of its own keeps the caller's row count unchanged, and the limit of 1 repeats a
    // single row on the separate path. The call itself moves `nextRowOut` and the group counter
    // forward again.
    uint32_t rows = 0;
    DRAVJ_SetupUpsample(&decoder, nullptr, &rows, 1);
    decoder.curOutputRow += count;
}

void DRAVJ_SkipRowUpsample(DecoderInfo* decoder, SampleRows /*outputRows*/, uint32_t* outRowCounter,
                           uint32_t outRowsAvail) {
    // The group is upsampled even though this row is dropped, because a later call may want its
    // other rows.
    const int count = decoder->fusedLayout != 0 ? decoder->fusedLayout
                                                : upsampleRows(*decoder, outRowsAvail - *outRowCounter);
    consumeRows(*decoder, count, outRowCounter);
}

void DRAVJ_DoFullsizeUpsample(DecoderInfo*, const ComponentInfo*, uint8_t** input, uint8_t*** colorRows) {
    *colorRows = input;
}

void DRAVJ_DoH2V1Upsample(DecoderInfo* decoder, const ComponentInfo*, uint8_t** input, uint8_t*** colorRows) {
    replicate(*decoder, input, *colorRows, 2, 1);
}

void DRAVJ_DoH2V2Upsample(DecoderInfo* decoder, const ComponentInfo*, uint8_t** input, uint8_t*** colorRows) {
    replicate(*decoder, input, *colorRows, 2, 2);
}

void __DRAVJ_DoH2V2Upsample(DecoderInfo* decoder, const ComponentInfo* component, uint8_t** input,
                            uint8_t*** colorRows) {
    DRAVJ_DoH2V2Upsample(decoder, component, input, colorRows);
}

void DRAVJ_DoIntegralUpsample(DecoderInfo* decoder, const ComponentInfo* component, uint8_t** input,
                              uint8_t*** colorRows) {
    const UpsamplerState& state = *decoder->upsampler;
    // The factors were stored by position in `components`, so `index` must equal that position.
    replicate(*decoder, input, *colorRows, state.hExpand[component->index], state.vExpand[component->index]);
}

}  // namespace korvo
