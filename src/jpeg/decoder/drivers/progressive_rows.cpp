/*
 * Decodes one iMCU row of a progressive image by going through its scans again for every row. The
 * coefficients are cleared, then the scans in use are loaded in turn, add their part to the same
 * blocks and have their state saved for the next row. The form, chosen from keepDecoder and
 * regionMode, settles which columns are read: all of them when recording an index or decoding
 * plainly, a window when resuming from snapshots. The finished coefficients then go to the
 * transform stage that fits the request.
 */
#include "jpeg/decoder/drivers/progressive_rows.h"

#include "foundation/log.h"
#include "jpeg/decoder/drivers/mcu_walk.h"
#include "jpeg/decoder/drivers/scan_list.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/scan_info.h"
#include "jpeg/decoder/idct/progressive_idct.h"

namespace korvo {
namespace {

// Row and column count blocks within the current iMCU row, not within the image.
Coef* blockAt(const DecoderInfo& decoder, const ComponentInfo& component, int row, int column) {
    return decoder.coefComponentStart[component.index] + row * decoder.coefRowStride + column * kBlockCoefs;
}

void clearBlocks(Coef* first, int count) { std::fill_n(first, count * kBlockCoefs, 0); }

// Of `window`, among `mcus` in all. Resuming begins at a snapshot; the other forms cannot leave any out.
ColumnRange columnsToRead(const DecoderInfo& decoder, ProgressiveForm form, ColumnRange window, int mcus) {
    if (form != ProgressiveForm::Resume) return {0, mcus};
    // Decoding can start only where a snapshot was taken, so the start moves left to a group
    // boundary: with groups of 8, a window from column 13 reads from 8.
    return {roundDown(window.first, decoder.snapshotGroup), window.end};
}

// No scan's MCUs are wider than the frame's, so no scan reads beyond these columns.
void clearCoefficients(const DecoderInfo& decoder, ProgressiveForm form) {
    const int mcus = ceilDiv(decoder.imageWidth, decoder.mcuWidth);
    const auto [first, end] =
        columnsToRead(decoder, form, windowColumns(decoder, decoder.mcuWidth, mcus), mcus);
    for (const ComponentInfo& component : std::span(decoder.components, decoder.numComponents)) {
        for (int row = 0; row < component.vSamp; ++row) {
            clearBlocks(blockAt(decoder, component, row, first * component.hSamp),
                        (end - first) * component.hSamp);
        }
    }
}

// An AC scan holds one component, so its first table is enough. A DC refinement reads plain bits
// and needs none, while a first DC pass needs a table for each block of the MCU.
bool hasTables(const DecoderInfo& decoder) {
    const EntropyDecoder& entropy = *decoder.entropy;
    if (decoder.Ss > 0) return entropy.blockAcTable[0];
    return decoder.Ah != 0 ||
           std::ranges::count(std::span(entropy.blockDcTable, decoder.blocksInMcu), nullptr) == 0;
}

// The loaded scan's share of the iMCU row. False when its data fails above the tolerated tail.
bool decodeScanRows(DecoderInfo& decoder, ProgressiveForm form) {
    const McuLayout layout = mcuLayout(decoder);
    const auto places = std::span(layout).first(decoder.blocksInMcu);
    const ColumnRange read = columnsToRead(decoder, form, windowColumns(decoder), decoder.mcusPerRow);
    for (int row = 0; row < decoder.coefController.mcuRowsPerIMcu; ++row) {
        const auto blockOf = [&](const BlockPlace& place, int column) {
            return blockAt(decoder, *place.component, row + place.y, column * place.blocksWide + place.x);
        };
        Coef* blocks[kMaxBlocksInMcu];
        std::ranges::transform(places, blocks,
                               [&](const BlockPlace& place) { return blockOf(place, read.first); });

        decoder.mcuRowInIMcu = row;
        // The answer is the column reached, so anything short of read.end is a failure at that
        // MCU.
        decoder.mcuColumn = decodeProgressiveMcus(decoder, blocks, read.first, read.end, form);
        if (decoder.mcuColumn == read.end) continue;
        noteFailedMcu(decoder);
        if (!isInToleratedTail(decoder)) return false;
        // From the failed MCU to the end of the range the blocks are zeroed whole, which also
        // drops what earlier scans gave them; the outer loop then goes on with the next MCU row.
        for (int column = decoder.mcuColumn; column < read.end; ++column) {
            for (const BlockPlace& place : places) clearBlocks(blockOf(place, column), 1);
        }
    }
    return true;
}

bool decodeScans(DecoderInfo& decoder, ProgressiveForm form) {
    clearCoefficients(decoder, form);
    for (int scan = 0; scan < decoder.scanCount; ++scan) {
        // An index serves every scale, so it reads every scan.
        if (form != ProgressiveForm::Record && (decoder.scansLeftOut >> scan & 1) != 0) continue;
        // The scans take turns on every iMCU row, so the state of each has to be put back here and
        // stored again once its share is read.
        if (!DRAVJ_LoadScanInfo(&decoder, decoder.scanInfos[scan])) return false;
        // Later scans would refine what this one was to give, so the row is made from the earlier ones.
        if (!hasTables(decoder)) break;
        decoder.regionMapScan = scan;
        if (!decodeScanRows(decoder, form)) return false;
        DRAVJ_SaveScanInfo(&decoder, decoder.scanInfos[scan]);
    }
    return true;
}

iMcuDecodeFunc transformStage(const DecoderInfo& decoder) {
    const DecInfo& owner = *decoder.owner;
    if (decoder.regionMode == RegionMode::None)
        return owner.regionFlag ? DRAVJ_ProgIDctPartial : DRAVJ_ProgIDct;
    // Without a sample size, the requested size has decided.
    if (owner.sampleSize == 0) return DRAVJ_ProgIDctPartial;
    return owner.sampleSize >= kFirstSampleSizePastEighth ? DRAVJ_RegionProgIDctMore16 : DRAVJ_RegionProgIDct;
}

}  // namespace

RowResult DRAVJ_ProgDecodeSingleiMcu(DecoderInfo* decoder, ComponentRows rows) {
    const bool indexed = decoder->regionMode != RegionMode::None;
    const ProgressiveForm form = decoder->keepDecoder ? ProgressiveForm::Record
                                 : indexed            ? ProgressiveForm::Resume
                                                      : ProgressiveForm::Plain;
    if (!decodeScans(*decoder, form)) return failAt(__func__, indexed ? 12535 : 12575, kRowDamaged);
    // Rows above the window still have to go through entropy decoding, since the scans' state
    // carries on from row to row; only the transform is spared.
    if (decoder->keepDecoder || decoder->iMcuRowCounter < decoder->firstIMcuRow)
        return finishIMcuRow(*decoder);
    return transformStage(*decoder)(decoder, rows);
}

RowResult DRAVJ_ProgDecodeSingleiMcuScan(DecoderInfo* decoder) {
    if (!decodeScans(*decoder, ProgressiveForm::Record)) return failAt(__func__, 12989, kRowDamaged);
    return finishIMcuRow(*decoder);
}

}  // namespace korvo
