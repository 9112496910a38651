/*
 * Decodes one iMCU row of a sequential scan into the sample rows of its components, at full scale
 * or a reduced one. The entries choose coefficient decoders, transforms and failure points, and
 * pass them through small helpers down to decodeRow. That works out a target for each block of the
 * MCU, then lets walkMcus deliver coefficients to a callback that writes the samples. Position and
 * installed transforms live in DecoderInfo, so the decoder must be set up before the first row.
 * Only the full-scale entries go on to finishIMcuRow; after the others the caller has to advance
 * the row.
 */
#include "jpeg/decoder/drivers/sequential_rows.h"

#include "foundation/log.h"
#include "jpeg/decoder/drivers/mcu_walk.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/idct/idct.h"
#include "jpeg/decoder/idct/selection.h"

namespace korvo {
namespace {

constexpr int kLastDctMethod = 6;

// By frame index.
using Transforms = std::array<IdctFunc, kMaxComponents>;

// The numbers to log for a damaged row. An entry that gives one number uses it for both places, as
// {__func__, 8447} does; one-pass entries tell the last MCU column apart.
struct FailurePoints {
    const char* operation;
    int interior;
    int lastColumn = interior;
};

// All that it takes to put one block of the MCU in its place, worked out once for the row.
struct BlockTarget {
    IdctFunc transform;
    const uint8_t* limit;
    // Untyped, as the layout depends on the transform; those of the 1x1 transform are read as
    // int32_t.
    const void* multipliers;
    SampleRows rows;  // in the first MCU row
    int rowsPerMcu;
    int column;  // in the first MCU
    int columnsPerMcu;
};

using BlockTargets = std::array<BlockTarget, kMaxBlocksInMcu>;

// Example: with 8x8 output blocks, the lower right block of a component that is 2x2 blocks in the
// MCU has x = 1 and y = 1. It starts 8 rows down at column 8, and moves 16 columns for each MCU.
// The row step is a single block's height, which suits a scan of one component, where an MCU is
// one block and an iMCU row may hold several MCU rows.
BlockTargets blockTargets(const DecoderInfo& decoder, ComponentRows rows, const Transforms& transforms) {
    const McuLayout layout = mcuLayout(decoder);
    // Entries from blocksInMcu on stay uninitialized, so a reader has to stop there.
    BlockTargets targets;
    for (int block = 0; block < decoder.blocksInMcu; ++block) {
        const auto& [component, x, y, blocksWide] = layout[block];
        // Indexed by place in the frame, not in the scan, since a scan may carry only some of the
        // components.
        const IdctFunc transform = transforms[component->index];
        // One-pass decoding clamps every component like the first.
        const int limitedAs = decoder.onePass ? 0 : component->index;
        targets[block] = {.transform = transform,
                          .limit = idctRangeLimit(decoder, limitedAs),
                          .multipliers = multipliersFor(transform, component->dequantTable),
                          .rows = rows[component->index] + y * component->dctVScaledSize,
                          .rowsPerMcu = component->dctVScaledSize,
                          .column = x * component->dctHScaledSize,
                          .columnsPerMcu = blocksWide * component->dctHScaledSize};
    }
    return targets;
}

// The DC-only form works out the single sample in place and saves an indirect call for each block.
// Targets and coefficient blocks are matched by position alone, so both must keep the block order
// of the MCU.
template <bool DcOnly>
WalkResult transformRow(DecoderInfo& decoder, const WalkPlan& plan, std::span<const BlockTarget> targets) {
    return walkMcus<DcOnly>(decoder, plan, [targets](const McuBlocks& blocks, int mcuRow, int mcuColumn) {
        int block = 0;
        for (const BlockTarget& target : targets) {
            const Coef* coefs = blocks[block++];
            const SampleRows rows = target.rows + mcuRow * target.rowsPerMcu;
            const int column = target.column + mcuColumn * target.columnsPerMcu;
            if constexpr (DcOnly) {
                rows[0][column] =
                    dcSample(target.limit, coefs[0], *static_cast<const int32_t*>(target.multipliers));
            } else {
                target.transform(target.limit, target.multipliers, coefs, rows, column);
            }
        }
    });
}

RowResult decodeRow(DecoderInfo& decoder, ComponentRows rows, const WalkPlan& plan,
                    const Transforms& transforms, const FailurePoints& points) {
    const BlockTargets allTargets = blockTargets(decoder, rows, transforms);
    const auto targets = std::span(allTargets).first(decoder.blocksInMcu);
    // One block with a larger transform is enough to send the whole row down the general path,
    // because the DC-only form writes one sample for each block and reads nothing but coefs[0].
    const bool dcOnly = std::all_of(targets.begin(), targets.end(), [](const BlockTarget& target) {
        return target.transform == DRAVJ_DoIdct_1x1;
    });
    const WalkResult result =
        dcOnly ? transformRow<true>(decoder, plan, targets) : transformRow<false>(decoder, plan, targets);
    if (result != WalkResult::Damaged) return kRowDone;
    // Relies on the walk leaving mcuColumn at the MCU where it stopped. With 40 MCUs in a row,
    // column 39 logs lastColumn and anything before it logs interior.
    const bool inLastColumn = decoder.mcuColumn == decoder.mcusPerRow - 1;
    return failAt(points.operation, inLastColumn ? points.lastColumn : points.interior, kRowDamaged);
}

Transforms installedTransforms(const DecoderInfo& decoder) {
    Transforms transforms{};
    for (int c = 0; c < decoder.numComponents; ++c) transforms[c] = componentIdct(decoder, c);
    return transforms;
}

RowResult decodeScaled(DecoderInfo* decoder, ComponentRows rows, McuDecoders decoders,
                       const FailurePoints& points) {
    return decodeRow(*decoder, rows, {decoders}, installedTransforms(*decoder), points);
}

// A damaged row is answered as it is, without finishIMcuRow, so the row counter is not advanced
// here.
RowResult decodeFullScale(DecoderInfo* decoder, ComponentRows rows, McuDecoders decoders,
                          const FailurePoints& points) {
    const RowResult result = decodeScaled(decoder, rows, decoders, points);
    return result == kRowDone ? finishIMcuRow(*decoder) : result;
}

// The 3/8 path has the scale index of 1/8, but needs the coefficients of 1/2.
RowResult decodeEighths(DecoderInfo* decoder, ComponentRows rows, bool indexed, const FailurePoints& points) {
    McuDecoders decoders = decoder->scaleNumerator == kThreeEighths
                               ? McuDecoders{DRAVJ_DecodeMcu_2to1, DRAVJ_DecodeMcu_2to1Region}
                               : McuDecoders{dcDecoder(*decoder), DRAVJ_DecodeMcu_8to1Region};
    // Without an index there are no snapshots to resume from, so the region decoder is taken out
    // of the pair.
    if (!indexed) decoders.resuming = nullptr;
    return decodeScaled(decoder, rows, decoders, points);
}

// Uses the given transform for every component and ignores the installed ones. The whole array is
// filled, so any frame index finds it.
RowResult decodeWith(DecoderInfo* decoder, ComponentRows rows, McuDecodeFunc decodeMcu, IdctFunc transform,
                     const FailurePoints& points) {
    Transforms transforms;
    transforms.fill(transform);
    return decodeRow(*decoder, rows, {{decodeMcu}}, transforms, points);
}

// The blocks along the right and bottom edges may be mostly padding, so they keep all their coefficients, and
// the bottom row has transforms that read them all.
RowResult decodeOnePass(DecoderInfo* decoder, ComponentRows rows, bool indexed, const FailurePoints& points) {
    // The first decoder of each pair reads on from where the data stands, the second resumes from
    // the index.
    const McuDecoders complete{decoder->firstMcuDecoder, indexed ? DRAVJ_DecodeMcuRegion : nullptr};
    const McuDecoders reduced{decoder->mcuDecoder, indexed ? decoder->regionMcuDecoder : nullptr};
    // The image's own last row, whatever part of it the output takes: a region or a trimmed picture that
    // ends above it still has whole blocks in the row above.
    const bool bottom = decoder->iMcuRowCounter == decoder->iMcuRows - 1;
    Transforms transforms = installedTransforms(*decoder);
    // Only the bottom row enters this loop. A component with an empty edge slot keeps its
    // installed transform.
    for (int c = 0; bottom && c < decoder->numComponents; ++c) {
        if (decoder->edgeIdctSlots[c]) transforms[c] = decoder->edgeIdctSlots[c];
    }
    // The second set serves the right edge, which needs complete blocks in every row; in the
    // bottom row both sets are the complete one.
    return decodeRow(*decoder, rows, {bottom ? complete : reduced, complete}, transforms, points);
}

}  // namespace

// Each entry spells out __func__ itself, since inside a shared helper it would log the helper's
// name.
RowResult DRAVJ_DecodeSingleiMcu(DecoderInfo* decoder, ComponentRows rows) {
    return decodeFullScale(decoder, rows, {DRAVJ_DecodeMcu}, {__func__, 8447});
}

RowResult DRAVJ_DecodeSingleiMcuResize2to1(DecoderInfo* decoder, ComponentRows rows) {
    return decodeScaled(decoder, rows, {DRAVJ_DecodeMcu_2to1}, {__func__, 11299});
}

RowResult DRAVJ_DecodeSingleiMcuResize4to1(DecoderInfo* decoder, ComponentRows rows) {
    return decodeScaled(decoder, rows, {DRAVJ_DecodeMcu_4to1}, {__func__, 11622});
}

RowResult DRAVJ_DecodeSingleiMcuResize8to1(DecoderInfo* decoder, ComponentRows rows) {
    return decodeEighths(decoder, rows, false, {__func__, 11780});
}

RowResult DRAVJ_DecompressOnepass(DecoderInfo* decoder, ComponentRows rows) {
    return decodeOnePass(decoder, rows, false, {__func__, 11444, 11502});
}

RowResult DRAVJ_DecodeSingleiMcuResizeNto1(DecoderInfo* decoder, ComponentRows rows, McuDecodeFunc decodeMcu,
                                           DctMethodFunc chooseIdct) {
    return decodeWith(decoder, rows, decodeMcu, chooseIdct(decoder, kLastDctMethod), {__func__, 11178});
}

// Failures are logged under the name of the general 1/8 decoder, where __func__ is evaluated; the
// same goes for the two below.
RowResult DRAVJ_DecodeSingleiMcuResize8to1_YUV444(DecoderInfo* decoder, ComponentRows rows) {
    return DRAVJ_DecodeSingleiMcuResize8to1(decoder, rows);
}

RowResult DRAVJ_DecodeSingleiMcuResize8to1_YUV422H2V1(DecoderInfo* decoder, ComponentRows rows) {
    return DRAVJ_DecodeSingleiMcuResize8to1(decoder, rows);
}

RowResult DRAVJ_DecodeSingleiMcuResize8to1_YUV420(DecoderInfo* decoder, ComponentRows rows) {
    return DRAVJ_DecodeSingleiMcuResize8to1(decoder, rows);
}

RowResult DRAVJ_RegionDecodeSingleiMcu(DecoderInfo* decoder, ComponentRows rows) {
    return decodeFullScale(decoder, rows, {DRAVJ_DecodeMcu, DRAVJ_DecodeMcuRegion}, {__func__, 8597});
}

RowResult DRAVJ_RegionDecodeSingleiMcuResize2to1(DecoderInfo* decoder, ComponentRows rows) {
    return decodeScaled(decoder, rows, {DRAVJ_DecodeMcu_2to1, DRAVJ_DecodeMcu_2to1Region}, {__func__, 10556});
}

RowResult DRAVJ_RegionDecodeSingleiMcuResize4to1(DecoderInfo* decoder, ComponentRows rows) {
    return decodeScaled(decoder, rows, {DRAVJ_DecodeMcu_4to1, DRAVJ_DecodeMcu_4to1Region}, {__func__, 10717});
}

RowResult DRAVJ_RegionDecodeSingleiMcuResize8to1(DecoderInfo* decoder, ComponentRows rows) {
    return decodeEighths(decoder, rows, true, {__func__, 10862});
}

RowResult DRAVJ_RegionDecompressOnepass(DecoderInfo* decoder, ComponentRows rows) {
    return decodeOnePass(decoder, rows, true, {__func__, 10344, 10415});
}

RowResult DRAVJ_RegionDecodeSingleiMcuResizeMore16(DecoderInfo* decoder, ComponentRows rows) {
    return DRAVJ_RegionDecodeSingleiMcuResize8to1(decoder, rows);
}

// The order must follow the scale index. Entry 0 repeats the 1/2 decoder, so the full-scale one
// cannot be reached through this table; entries 3 to 6 all end up in the 1/8 decoder.
const iMcuDecodeFunc pRegionDecodingResize[] = {
    DRAVJ_RegionDecodeSingleiMcuResize2to1,   DRAVJ_RegionDecodeSingleiMcuResize2to1,
    DRAVJ_RegionDecodeSingleiMcuResize4to1,   DRAVJ_RegionDecodeSingleiMcuResize8to1,
    DRAVJ_RegionDecodeSingleiMcuResizeMore16, DRAVJ_RegionDecodeSingleiMcuResizeMore16,
    DRAVJ_RegionDecodeSingleiMcuResizeMore16};

RowResult DRAVJ_PartialDecodeSingleiMcu(DecoderInfo* decoder, ComponentRows rows) {
    return decodeFullScale(decoder, rows, {DRAVJ_DecodeMcu}, {__func__, 9142});
}

RowResult DRAVJ_PartialDecodeSingleiMcuResize8to1(DecoderInfo* decoder, ComponentRows rows) {
    // The number logged is that of this source line, so it shifts when lines are added above.
    return decodeEighths(decoder, rows, false, {__func__, __LINE__});
}

RowResult DRAVJ_PartialDecodeSingleiMcuResizeNto1(DecoderInfo* decoder, ComponentRows rows,
                                                  McuDecodeFunc decodeMcu, DctMethodFunc chooseIdct) {
    // Asks with the first index, 0, where the whole-image counterpart asks with the last. The
    // choosers below ignore it, but another one may not.
    const IdctFunc transform = chooseIdct(decoder, DRAVJ_GetDctMethodIndexFirst());
    return decodeWith(decoder, rows, decodeMcu, transform, {__func__, 9798});
}

// The two unnamed parameters only keep the signature that part decoders share.
RowResult DRAVJ_PartialDecompressOnepass(DecoderInfo* decoder, ComponentRows rows, McuDecodeFunc,
                                         DctMethodFunc) {
    return decodeOnePass(decoder, rows, false, {__func__, 9553, 9609});
}

// An 8x8 block reduced to 1/2 leaves 4x4 samples, hence this transform; 1/4 leaves 2x2 and 1/8 a
// single one.
IdctFunc DRAVJ_GetDctMethod2to1(DecoderInfo*, int) { return DRAVJ_DoIdct_4x4; }
IdctFunc DRAVJ_GetDctMethod4to1(DecoderInfo*, int) { return DRAVJ_DoIdct_2x2; }
IdctFunc DRAVJ_GetDctMethod8to1(DecoderInfo*, int) { return DRAVJ_DoIdct_1x1; }
// For 3/8, decodeEighths takes the installed transforms instead of asking a chooser.
IdctFunc DRAVJ_GetDctMethod8to3(DecoderInfo*, int) { return nullptr; }

int DRAVJ_GetDctMethodIndexFirst() { return 0; }
// Limits from above only: 9 becomes 6, 3 stays 3, and a negative index passes unchanged.
int DRAVJ_GetDctMethodIndex(int index) { return std::min(index, kLastDctMethod); }

}  // namespace korvo
