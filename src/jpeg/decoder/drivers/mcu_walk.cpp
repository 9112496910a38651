/*
 * Supplies the decisions behind walkMcus(): where each block of an MCU belongs, which columns the
 * source window needs, which decoder passes over the rest, and whether failing data is close
 * enough to the bottom to tolerate. These functions read the decoder's current scan and row, so
 * both must be set up first.
 */
#include "jpeg/decoder/drivers/mcu_walk.h"

#include "jpeg/decoder/entropy/mcu_decoders.h"

namespace korvo {
namespace {

constexpr int kToleratedRows = 15;  // of the scaled image

bool followsSyncList(const DecoderInfo& decoder) { return decoder.syncMode || decoder.jumpMode; }

}  // namespace

// Blocks follow scan order, row by row within a component: 4:2:0 gives four Y blocks, then Cb,
// then Cr.
McuLayout mcuLayout(const DecoderInfo& decoder) {
    McuLayout layout{};
    auto place = layout.begin();
    for (const ComponentInfo* component : std::span(decoder.scanComponents, decoder.compsInScan)) {
        for (int y = 0; y < component->mcuBlocksHigh; ++y) {
            for (int x = 0; x < component->mcuBlocksWide; ++x) {
                *place++ = {&decoder.components[component->index], x, y, component->mcuBlocksWide};
            }
        }
    }
    return layout;
}

ColumnRange windowColumns(const DecoderInfo& decoder, int mcuSpan, int mcus) {
    // Below 1/8 several MCUs make one sample.
    if (decoder.scaleIndex > kEighthScale) return {0, mcus};
    const int scaledSpan = mcuSpan * decoder.scaleNumerator >> decoder.scaleIndex;
    const Rect& window = decoder.sourceWindow;
    // At 1/2 a 16-pixel MCU spans 8, so a window from 20 to 50 needs columns 2 to 6.
    return {window.x / scaledSpan, std::min(ceilDiv(window.right(), scaledSpan), mcus)};
}

ColumnRange windowColumns(const DecoderInfo& decoder) {
    const ComponentInfo& first = *decoder.scanComponents[0];
    // With an mcuWidth of 16, a scan of Y alone at hSamp 2 has one block per MCU and spans 8
    // pixels.
    return windowColumns(decoder, decoder.mcuWidth * first.mcuBlocksWide / first.hSamp, decoder.mcusPerRow);
}

bool isInToleratedTail(const DecoderInfo& decoder) {
    const int rowsLeft = decoder.cropY + decoder.sourceHeight - scaledRowOf(decoder, decoder.iMcuRowCounter);
    // Rounds the half up: 101 rows give 51.
    const int halfLeft = decoder.sourceHeight - std::max(1, decoder.sourceHeight / 2);
    return rowsLeft <= kToleratedRows || (decoder.settlesForHalf && rowsLeft <= halfLeft);
}

void noteFailedMcu(DecoderInfo& decoder) {
    decoder.coefController.mcuCounter = decoder.mcuColumn;
    decoder.coefController.mcuRowOffset = decoder.mcuRowInIMcu;
}

McuDecodeFunc dcDecoder(const DecoderInfo& decoder) {
    return followsSyncList(decoder) ? DRAVJ_DecodeMcu_8to1_dual : DRAVJ_DecodeMcu_8to1;
}

ColumnRange detail::columnsToStore(const DecoderInfo& decoder) {
    // The pass over a large source only collects midpoints.
    const bool unwanted = decoder.iMcuRowCounter < decoder.firstIMcuRow || decoder.owner->largeSource;
    // An empty range stores nothing, yet the walk still reads the MCUs to keep its place in the
    // data.
    return unwanted ? ColumnRange{0, 0} : windowColumns(decoder);
}

McuDecodeFunc detail::skipDecoder(const DecoderInfo& decoder, McuDecodeFunc plain) {
    const bool takesSnapshots = decoder.regionMap && decoder.regionMode == RegionMode::None;
    if (decoder.isProgressive() || takesSnapshots) return plain;
    return followsSyncList(decoder) ? DRAVJ_DecodeMcu_skip_dual : DRAVJ_SkipMcu;
}

}  // namespace korvo
