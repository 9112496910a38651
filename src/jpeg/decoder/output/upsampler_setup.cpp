/*
 * Prepares the output stage: it works out how far each component must be stretched, picks the code
 * that does it and allocates the rows that the stage needs. The order in `DRAVJ_InitUpsampler`
 * matters, since the stretch follows from the scaled block sizes, and whether a fused writer was
 * found decides if full-resolution rows are needed at all. All memory comes from the decoder's own
 * pool, so a failure part way returns without freeing anything.
 */
#include <algorithm>
#include <cstring>

#include "foundation/log.h"
#include "foundation/pixel_format.h"
#include "jpeg/decoder/idct/selection.h"
#include "jpeg/decoder/neon/ycc_equations.h"
#include "jpeg/decoder/output/fused_writers.h"
#include "jpeg/decoder/output/upsampler.h"

namespace korvo {
namespace {

// These mark the place of a failure for `failAt`. `kNoColorRows` is shared by the colour,
// resampler and writer rows, so it does not tell them apart.
enum FailurePoint {
    kNoUpsampler = 216,
    kNoRowBuffer = 234,
    kNoColorRows = 508,
    kNoSampleRows = 949,
};

DecodeResult fail(FailurePoint point) { return failAt("DRAVJ_InitUpsampler", point, kDecodeFailed); }

// Stores how far a component must be stretched, and by which member. False when that is not a
// whole number of times.
bool chooseMethod(const DecoderInfo& decoder, int c, UpsamplerState& state) {
    const ComponentInfo& component = decoder.components[c];
    const int side = scaledBlockSide(decoder);
    // A component's samples per MCU, in units of the scaled block side. With a side of 8 and
    // `maxHSamp` 2, chroma with `hSamp` 1 and blocks 8 wide gives 1 and must be doubled; blocks 16
    // wide give 2 and need no stretching.
    const int across = component.hSamp * component.dctHScaledSize / side;
    const int down = component.vSamp * component.dctVScaledSize / side;
    // Only whole factors can be replicated: a component with 2 against a maximum of 3 is refused.
    if (decoder.maxHSamp % across != 0 || decoder.maxVSamp % down != 0) return false;

    const int h = state.hExpand[c] = static_cast<uint8_t>(decoder.maxHSamp / across);
    const int v = state.vExpand[c] = static_cast<uint8_t>(decoder.maxVSamp / down);
    state.rowGroupHeight[c] = down;
    if (h == 1 && v == 1) {
        state.method[c] = DRAVJ_DoFullsizeUpsample;
    } else if (h == 2 && v == 1) {
        state.method[c] = DRAVJ_DoH2V1Upsample;
    } else if (h == 2 && v == 2) {
        // Both members do the same work, so the scale does not change the pixels here.
        state.method[c] = decoder.scaleIndex >= kEighthScale ? __DRAVJ_DoH2V2Upsample : DRAVJ_DoH2V2Upsample;
    } else {
        // Takes the remaining factors, such as 1 across by 2 down, or 4 across by 1 down.
        state.method[c] = DRAVJ_DoIntegralUpsample;
    }
    return true;
}

// Rounds up, so that a partly covered MCU at the right edge has room for its full width: 100
// pixels in MCUs of 16 make 7.
uint32_t mcusAcross(const DecoderInfo& decoder) { return ceilDiv(decoder.imageWidth, decoder.mcuWidth); }

bool allocateSampleRows(DecoderInfo& decoder) {
    for (int c = 0; c < decoder.numComponents; ++c) {
        const ComponentInfo& component = decoder.components[c];
        const uint32_t width = mcusAcross(decoder) * component.hSamp * component.dctHScaledSize;
        // Exactly one iMCU row. With `vSamp` 2 and blocks 8 high that is 16 rows, the same as 8
        // row groups of 2.
        const uint32_t rows = component.vSamp * component.dctVScaledSize;
        decoder.rowBuffer->sampleArrays[c] = DRAVJ_AllocSampleArry(&decoder, width, rows, nullptr);
        if (decoder.rowBuffer->sampleArrays[c] == nullptr) return false;
    }
    return true;
}

bool allocateColorRows(DecoderInfo& decoder) {
    UpsamplerState& state = *decoder.upsampler;
    // Whole MCUs rather than the window's width, because `replicate` writes at true image columns
    // and may run past the window's edge.
    const uint32_t width = mcusAcross(decoder) * decoder.maxHSamp * scaledBlockSide(decoder);
    for (int c = 0; c < decoder.numComponents; ++c) {
        // `DRAVJ_DoFullsizeUpsample` points `colorBuf` at the sample rows themselves, so a buffer
        // here would go unused.
        if (state.method[c] == DRAVJ_DoFullsizeUpsample) continue;
        state.colorBuf[c] = DRAVJ_AllocSampleArry(&decoder, width, decoder.maxVSamp, nullptr);
        if (state.colorBuf[c] == nullptr) return false;
    }
    return true;
}

// Answers with a bool so that allocations can be chained and stop at the first failure.
template <class T>
bool allocate(DecoderInfo& decoder, T*& row, auto... extents) {
    row = decoder.memory.makeArray<T>(extents...);
    return row != nullptr;
}

bool allocateResamplerRows(DecoderInfo& decoder) {
    UpsamplerState& state = *decoder.upsampler;
    const int width = decoder.window.width;
    // The sums are kept by source column, the other three rows by output pixel, hence the
    // different lengths.
    return allocate(decoder, state.columnSums, decoder.sourceWidth) &&
           allocate(decoder, state.accumulator, width) &&
           allocate(decoder, state.columnTables[0].columns, width) &&
           allocate(decoder, state.columnTables[1].columns, width);
}

bool allocateWriterRows(DecoderInfo& decoder) {
    constexpr int kQuarterTurnRows = 16;
    UpsamplerState& state = *decoder.upsampler;
    const int width = decoder.window.width;
    if (decoder.rotation != 0) {
        HeldRows& held = state.held;
        // A half turn keeps each row a row, so one can be stored at a time; quarter turns gather
        // several.
        held.capacity = decoder.rotation == KORVO_OPTION_ROTATE_180 ? 1 : kQuarterTurnRows;
        if (!allocate(decoder, held.pixels, held.capacity, width, bytesPerPixel(decoder.pixelFormat)))
            return false;
    }
    const auto allocateRow = [&](uint8_t*& row) { return allocate(decoder, row, width); };
    // `all_of` is used for its effect: it allocates each row in turn and stops at the first that
    // fails.
    return std::ranges::all_of(state.pixelRows, allocateRow) &&
           std::ranges::all_of(state.ycbcrRows, allocateRow) &&
           std::ranges::all_of(state.chromaRows, allocateRow);
}

}  // namespace

DecodeResult DRAVJ_InitUpsampler(DecoderInfo* decoder) {
    decoder->upsampler = decoder->memory.make<UpsamplerState>();
    if (decoder->upsampler == nullptr) return fail(kNoUpsampler);
    decoder->rowBuffer = decoder->memory.make<MainRowBuffer>();
    if (decoder->rowBuffer == nullptr) return fail(kNoRowBuffer);
    // An iMCU row is `maxVSamp` block sides high and a group `maxVSamp` rows, so there are as many
    // groups as rows in a scaled block.
    decoder->rowBuffer->rowGroupsAvail = scaledBlockSide(*decoder);

    installIdcts(*decoder);
    for (int c = 0; c < decoder->numComponents; ++c) {
        if (!chooseMethod(*decoder, c, *decoder->upsampler)) return kDecodeFailed;
    }

    const WriteOutput1to1Func fused = chooseFusedWriter(*decoder);
    decoder->colorConverter.writeFused = fused;
    // Zero is what sends the upsampler down the separate path. Otherwise a fused writer uses up a
    // whole group in each call.
    decoder->fusedLayout = fused != nullptr ? decoder->maxVSamp : 0;

    if (fused == nullptr && !allocateColorRows(*decoder)) return fail(kNoColorRows);
    // The column tables and sums serve resampling alone, so a one-to-one decode goes without them.
    if (!decoder->oneToOne && !allocateResamplerRows(*decoder)) return fail(kNoColorRows);
    if (!allocateWriterRows(*decoder)) return fail(kNoColorRows);
    if (!allocateSampleRows(*decoder)) return fail(kNoSampleRows);
    return kDecodeOk;
}

uint8_t** DRAVJ_AllocSampleArry(DecoderInfo* decoder, uint32_t width, uint32_t rows, uint32_t* flag) {
    constexpr uint64_t kRowAlignment = 64;
    auto* const list = decoder->memory.makeArray<uint8_t*>(rows);
    if (list == nullptr) return failAt("DRAVJ_AllocSampleArry", __LINE__, nullptr);
    if (rows == 0) return list;

    // Works in 64 bits, so that neither the rounding nor the total size wraps. A width of 100
    // gives a stride of 128.
    const uint64_t stride = roundUp<uint64_t>(width, kRowAlignment);
    auto* const samples = decoder->memory.makeArray<uint8_t>(stride, rows);
    if (samples == nullptr) return nullptr;
    // Samples that no block ever fills thus read as mid-grey, or as no colour in a chroma row.
    std::memset(samples, kNeutralSample, stride * rows);
    // All rows lie in one block, `stride` bytes apart, and the list only points into it.
    for (uint32_t row = 0; row < rows; ++row) list[row] = samples + row * stride;
    if (flag != nullptr) *flag = 0;
    return list;
}

}  // namespace korvo
