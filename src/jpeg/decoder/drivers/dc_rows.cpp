/*
 * Decodes iMCU rows at 1/16 and below from DC values alone. walkFetch() runs the MCU walk over the
 * rows of one fetch and passes each stored MCU to a callback, which either averages groups of MCUs
 * (1/16) or picks single blocks (any layout). The exported entries choose the callback and turn
 * the walk's result into a row result.
 */
#include "jpeg/decoder/drivers/dc_rows.h"

#include "foundation/log.h"
#include "jpeg/decoder/drivers/mcu_walk.h"
#include "jpeg/decoder/entropy/scan_info.h"
#include "jpeg/decoder/idct/idct.h"

namespace korvo {
namespace {

// The last fetch may be short: with 2 rows per fetch and 7 in the image, the one at row 6 gets 1.
int iMcuRowsInFetch(const DecoderInfo& decoder) {
    return std::min(iMcuRowsPerFetch(decoder), decoder.iMcuRows - decoder.iMcuRowCounter);
}

// Calls store(iMcuRowInFetch, blocks, mcuRowInIMcu, mcuColumn) for the MCUs of one fetch.
template <class Store>
WalkResult walkFetch(DecoderInfo& decoder, McuDecodeFunc decodeMcu, Store store) {
    const int iMcuRows = iMcuRowsInFetch(decoder);
    WalkResult worst = WalkResult::Complete;
    for (int iMcuRow = 0; iMcuRow < iMcuRows && worst != WalkResult::Damaged; ++iMcuRow) {
        // The first row must already be set up by the caller. Moving on happens only between rows,
        // so a fetch of two finishes one here.
        if (iMcuRow > 0) {
            finishIMcuRow(decoder);
            DRAVJ_SetupiMcu(&decoder);
        }
        const auto storeMcu = [&](const McuBlocks& blocks, int row, int column) {
            store(iMcuRow, blocks, row, column);
        };
        // max() relies on WalkResult running from best to worst: a tail lost in one row is not
        // hidden by the next.
        worst = std::max(worst, walkMcus<true>(decoder, {{decodeMcu}}, storeMcu));
    }
    return worst;
}

uint8_t sampleOf(const DecoderInfo& decoder, const ComponentInfo& component, Coef dc) {
    return dcSample(idctRangeLimit(decoder, component.index), dc, component.dequantTable.wide[0]);
}

WalkResult pickSamples(DecoderInfo& decoder, ComponentRows rows, McuDecodeFunc decodeMcu) {
    const McuLayout layout = mcuLayout(decoder);
    // The number of halvings past 1/8: 1 at 1/16, 3 at 1/64.
    const int beyondEighth = decoder.scaleIndex - kEighthScale;
    return walkFetch(
        decoder, decodeMcu, [&](int iMcuRow, const McuBlocks& blocks, int mcuRow, int mcuColumn) {
            // Of the MCUs that fall on one sample the last one written stays, and some are never written.
            if (iMcuRow > 0 || mcuColumn % (beyondEighth + 1) == beyondEighth) return;
            for (int block = 0; block < decoder.blocksInMcu; ++block) {
                const auto& [component, x, y, blocksWide] = layout[block];
                // Padding blocks past the component's right edge have no sample. With 5 blocks
                // across and 2 per MCU, column 2 stores block 4 and drops block 5.
                if (mcuColumn * blocksWide + x >= component->widthInBlocks) continue;
                // At 1/32 with one block per MCU, columns 0, 1 and 3 all land on sample 0 and
                // column 3 stays, while column 2 was passed over above.
                rows[component->index][mcuRow + y][(mcuColumn * blocksWide >> beyondEighth) + x] =
                    sampleOf(decoder, *component, blocks[block][0]);
            }
        });
}

WalkResult averageSamples(DecoderInfo& decoder, ComponentRows rows) {
    const McuLayout layout = mcuLayout(decoder);
    const int groupRows = iMcuRowsInFetch(decoder);
    const auto add = [&](int iMcuRow, const McuBlocks& blocks, int, int mcuColumn) {
        const int group = mcuColumn / 2;
        // An odd last column forms a group alone: with 5 MCUs per row, group 2 has 5 - 4 = 1.
        const int groupColumns = std::min(2, decoder.mcusPerRow - 2 * group);
        // The shift is the base-2 logarithm of the MCUs averaged: 2 for four, 1 for two, 0 for
        // one. It also happens to equal half the divisor, so it doubles as the rounding term. DCs
        // of 10, 11, 12 and 13 give 3 each, a sum of 12.
        const int shift = groupRows / 2 + groupColumns / 2;
        const bool first = iMcuRow == 0 && mcuColumn % 2 == 0;
        const bool last = iMcuRow == groupRows - 1 && mcuColumn % 2 == groupColumns - 1;
        for (int block = 0; block < decoder.blocksInMcu; ++block) {
            // Each term is rounded by itself, which keeps the sum within 16 bits.
            Coef& sum = decoder.dcSums[group * decoder.blocksInMcu + block];
            // The group's first MCU overwrites the old sum, so dcSums needs no clearing between
            // calls.
            sum = static_cast<Coef>((first ? 0 : sum) + ((blocks[block][0] + shift) >> shift));
            const auto& [component, x, y, blocksWide] = layout[block];
            if (last) rows[component->index][y][group * blocksWide + x] = sampleOf(decoder, *component, sum);
        }
    };
    return walkFetch(decoder, dcDecoder(decoder), add);
}

RowResult wholeImageResult(WalkResult result) {
    if (result != WalkResult::Damaged) return result == WalkResult::Complete ? kRowDone : kLastRowDone;
    KORVO_LOG_INFO(kTagJpeg, "DRAVJ_DecodeSingleiMcu_resize : DRAVJ_DecodeMcu_Nto1 fail");
    return kRowDamaged;
}

RowResult decodeSixteenth(DecoderInfo& decoder, ComponentRows rows) {
    // Allocated at the first row and reused after that, with one sum per block for each pair of
    // MCU columns.
    if (!decoder.dcSums) {
        decoder.dcSums = decoder.memory.makeArray<Coef>(ceilDiv(decoder.mcusPerRow, 2), decoder.blocksInMcu);
    }
    return decoder.dcSums ? wholeImageResult(averageSamples(decoder, rows)) : kRowFailed;
}

}  // namespace

RowResult DRAVJ_DecodeSingleiMcuResize16_YUV444(DecoderInfo* decoder, ComponentRows rows) {
    return decodeSixteenth(*decoder, rows);
}

RowResult DRAVJ_DecodeSingleiMcuResize16_YUV422H2V1(DecoderInfo* decoder, ComponentRows rows) {
    return decodeSixteenth(*decoder, rows);
}

RowResult DRAVJ_DecodeSingleiMcuResize16_YUV420(DecoderInfo* decoder, ComponentRows rows) {
    return decodeSixteenth(*decoder, rows);
}

RowResult DRAVJ_DecodeSingleiMcuResizeMore16(DecoderInfo* decoder, ComponentRows rows) {
    return wholeImageResult(pickSamples(*decoder, rows, dcDecoder(*decoder)));
}

RowResult DRAVJ_PartialDecodeSingleiMcuResizeMore16(DecoderInfo* decoder, ComponentRows rows,
                                                    McuDecodeFunc decodeMcu, DctMethodFunc) {
    const int firstRow = decoder->iMcuRowCounter;
    if (pickSamples(*decoder, rows, decodeMcu) != WalkResult::Damaged) return kRowDone;
    // The code tells where the data failed: 10143 in the first iMCU row of the fetch, 10226 once
    // the walk had moved on.
    return failAt(__func__, decoder->iMcuRowCounter == firstRow ? 10143 : 10226, kRowDamaged);
}

}  // namespace korvo
