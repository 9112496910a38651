/*
 * Turns the stored coefficients of the current iMCU row into samples, component by component. The
 * public drivers differ in the columns they ask for and in what they check first; transformColumns
 * widens those columns to whole MCUs, and transformComponent calls the member that componentIdct
 * selects. Idct set-up must have run before, since block sizes and slots are read from the
 * decoder. finishIMcuRow then ends the row and supplies the result.
 */
#include "jpeg/decoder/idct/progressive_idct.h"

#include <bit>

#include "jpeg/decoder/idct/idct.h"
#include "jpeg/decoder/idct/selection.h"

namespace korvo {
namespace {

// Transforms a component's blocks in iMCU columns [firstMcu, endMcu).
void transformComponent(const DecoderInfo& decoder, int c, SampleRows rows, int firstMcu, int endMcu) {
    const ComponentInfo& component = decoder.components[c];
    const IdctFunc member = componentIdct(decoder, c);
    const void* const multipliers = multipliersFor(member, component.dequantTable);
    const uint8_t* const limit = idctRangeLimit(decoder, c);
    const int blockWidth = component.dctHScaledSize;
    const int first = firstMcu * component.hSamp;
    const int end = std::min(endMcu * component.hSamp, component.widthInBlocks);
    // The last iMCU row may be short: with 5 block rows and vSamp 2, row 2 has 5 - 4 = 1 left. A
    // count of zero or less skips the loop.
    const int blockRows =
        std::min<int>(component.vSamp, component.heightInBlocks - decoder.iMcuRowCounter * component.vSamp);

    for (int y = 0; y < blockRows; ++y, rows += component.dctVScaledSize) {
        const Coef* const blocks = decoder.coefComponentStart[c] + y * decoder.coefRowStride;
        if (member == DRAVJ_DoIdct_1x1) {
            uint8_t* const samples = rows[0];
            // The wide table is the one that multipliersFor picks for DRAVJ_DoIdct_1x1, so the
            // shortcut matches a real call.
            const int32_t multiplier = component.dequantTable.wide[0];
            for (int x = first; x < end; ++x)
                samples[x] = dcSample(limit, blocks[x * kBlockCoefs], multiplier);
        } else {
            for (int x = first; x < end; ++x)
                member(limit, multipliers, blocks + x * kBlockCoefs, rows, x * blockWidth);
        }
    }
}

// Transforms the MCUs that hold columns [left, right) of the scaled image.
RowResult transformColumns(DecoderInfo& decoder, ComponentRows rows, int left, int right) {
    if (decoder.scaleIndex <= kEighthScale) {
        // With maxHSamp 2 and a block side of 8 an MCU is 16 wide, so columns [20, 50) need MCUs 1
        // to 3, which cover 16 to 63.
        const int mcuWidth = decoder.maxHSamp * scaledBlockSide(decoder);
        for (int c = 0; c < decoder.numComponents; ++c)
            transformComponent(decoder, c, rows[c], left / mcuWidth, ceilDiv(right, mcuWidth));
    }
    return finishIMcuRow(decoder);
}

}  // namespace

RowResult DRAVJ_ProgIDct(DecoderInfo* decoder, ComponentRows rows) {
    return transformColumns(*decoder, rows, 0, decoder->imageWidth);
}

RowResult DRAVJ_ProgIDctPartial(DecoderInfo* decoder, ComponentRows rows) {
    const Rect& window = decoder->sourceWindow;
    // Rows above the window are still finished, though not transformed, so that the walk goes on
    // to the next one.
    if (decoder->iMcuRowCounter < decoder->firstIMcuRow) return finishIMcuRow(*decoder);
    const int top = decoder->iMcuRowCounter * decoder->maxVSamp * scaledBlockSide(*decoder);
    if (top >= window.bottom()) return kLastRowDone;
    return transformColumns(*decoder, rows, window.x, window.right());
}

RowResult DRAVJ_RegionProgIDct(DecoderInfo* decoder, ComponentRows rows) {
    const uint32_t sampleSize = decoder->owner->sampleSize;
    // Zero has no single bit set, so it fails here too.
    if (!std::has_single_bit(sampleSize) || sampleSize > kBlockSide) return kRowFailed;
    return DRAVJ_ProgIDctPartial(decoder, rows);
}

RowResult DRAVJ_RegionProgIDctMore16(DecoderInfo* decoder, ComponentRows rows) {
    return DRAVJ_ProgIDctPartial(decoder, rows);
}

}  // namespace korvo
