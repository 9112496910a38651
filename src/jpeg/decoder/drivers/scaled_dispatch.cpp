/*
 * Picks the decoder of one iMCU row at a reduced scale, runs it and then advances to the next row.
 * The whole, part and region entry points differ in how they find that decoder: by scale, sampling
 * and kind of image, or by taking the one installed in coefController. All three end in moveOn,
 * which calls finishIMcuRow only after kRowDone, so any other result reaches the driver unchanged
 * and without that step.
 */
#include "jpeg/decoder/drivers/scaled_dispatch.h"

#include "jpeg/decoder/drivers/dc_rows.h"
#include "jpeg/decoder/drivers/mcu_walk.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"

namespace korvo {
namespace {

RowResult moveOn(DecoderInfo& decoder, RowResult result) {
    return result == kRowDone ? finishIMcuRow(decoder) : result;
}

void recordSampleSize(DecoderInfo& decoder) {
    // Only a size still at 0 is filled in, so one that is already there stands.
    if (decoder.scaleIndex > kEighthScale && decoder.owner->sampleSize == 0) {
        decoder.owner->sampleSize = decoder.scaleFactor;
    }
}

// The special cases need all three components in one scan at exactly 1/16. A sampling of 1 by 2,
// or any stronger reduction, takes the general decoder.
iMcuDecodeFunc dcRowDecoder(const DecoderInfo& decoder) {
    if (decoder.scaleIndex == kSixteenthScale && decoder.numComponents == 3 && decoder.compsInScan == 3) {
        const std::pair sampling(decoder.maxHSamp, decoder.maxVSamp);
        if (sampling == std::pair(1, 1)) return DRAVJ_DecodeSingleiMcuResize16_YUV444;
        if (sampling == std::pair(2, 1)) return DRAVJ_DecodeSingleiMcuResize16_YUV422H2V1;
        if (sampling == std::pair(2, 2)) return DRAVJ_DecodeSingleiMcuResize16_YUV420;
    }
    return DRAVJ_DecodeSingleiMcuResizeMore16;
}

RowResult decodeWholeRow(DecoderInfo* decoder, ComponentRows rows) {
    if (decoder->scaleIndex == kFullScale) return kRowFailed;
    if (decoder->scaleIndex > kEighthScale) return dcRowDecoder(*decoder)(decoder, rows);
    if (decoder->isProgressive()) {
        return DRAVJ_DecodeSingleiMcuResizeNto1(decoder, rows, DRAVJ_ProgDecodeMcu, DRAVJ_GetDctMethod8to1);
    }
    return decoder->coefController.iMcuDecoder(decoder, rows);
}

RowResult decodePartRow(DecoderInfo* decoder, ComponentRows rows) {
    if (decoder->isProgressive()) return kRowFailed;
    // Tested ahead of scaleIndex, because the switch below would otherwise send this scale to one
    // of its own decoders.
    if (decoder->scaleNumerator == kThreeEighths)
        return DRAVJ_PartialDecodeSingleiMcuResize8to1(decoder, rows);
    const PartialiMcuDecodeFunc installed = decoder->coefController.partialIMcuDecoder;
    switch (decoder->scaleIndex) {
        case kFullScale: return kRowFailed;
        case kHalfScale: return installed(decoder, rows, DRAVJ_DecodeMcu_2to1, DRAVJ_GetDctMethod2to1);
        case kQuarterScale: return installed(decoder, rows, DRAVJ_DecodeMcu_4to1, DRAVJ_GetDctMethod4to1);
        case kEighthScale: return installed(decoder, rows, dcDecoder(*decoder), DRAVJ_GetDctMethod8to1);
        default:
            return DRAVJ_PartialDecodeSingleiMcuResizeMore16(decoder, rows, dcDecoder(*decoder),
                                                             DRAVJ_GetDctMethod8to1);
    }
}

}  // namespace

RowResult DRAVJ_DecodeSingleiMcu_resize(DecoderInfo* decoder, ComponentRows rows) {
    recordSampleSize(*decoder);
    return moveOn(*decoder, decodeWholeRow(decoder, rows));
}

RowResult DRAVJ_PartialDecodeSingleiMcu_resize(DecoderInfo* decoder, ComponentRows rows) {
    recordSampleSize(*decoder);
    return moveOn(*decoder, decodePartRow(decoder, rows));
}

// Relies on the installed decoder to suit the scale: none is chosen here, and no sample size is
// recorded.
RowResult DRAVJ_RegionDecodeSingleiMcu_resize(DecoderInfo* decoder, ComponentRows rows) {
    return moveOn(*decoder, decoder->coefController.iMcuDecoder(decoder, rows));
}

}  // namespace korvo
