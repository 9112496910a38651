// What every scan needs before its data is decoded.
#include "foundation/log.h"
#include "jpeg/decoder/drivers/sequential_rows.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/scan_info.h"
#include "jpeg/decoder/entropy/scan_setup.h"
#include "jpeg/decoder/setup/multipliers.h"
#include "jpeg/decoder/setup/range_limit.h"
#include "jpeg/decoder/setup/setup.h"

namespace korvo {
namespace {

// What serves one scale.
struct Decoders {
    iMcuDecodeFunc wholeRow, regionRow;
    McuDecodeFunc mcu, regionMcu;
};

// Indexed by scaleIndex, from full size down to 1/8, so the order of the rows matters.
constexpr Decoders kByScale[] = {
    {DRAVJ_DecodeSingleiMcu, DRAVJ_RegionDecodeSingleiMcu, DRAVJ_DecodeMcu, DRAVJ_DecodeMcuRegion},
    {DRAVJ_DecodeSingleiMcuResize2to1, DRAVJ_RegionDecodeSingleiMcuResize2to1, DRAVJ_DecodeMcu_2to1,
     DRAVJ_DecodeMcu_2to1Region},
    {DRAVJ_DecodeSingleiMcuResize4to1, DRAVJ_RegionDecodeSingleiMcuResize4to1, DRAVJ_DecodeMcu_4to1,
     DRAVJ_DecodeMcu_4to1Region},
    {DRAVJ_DecodeSingleiMcuResize8to1, DRAVJ_RegionDecodeSingleiMcuResize8to1, DRAVJ_DecodeMcu_8to1,
     DRAVJ_DecodeMcu_8to1Region},
};

void installRowDecoders(DecoderInfo& decoder) {
    CoefController& controller = decoder.coefController;
    const bool indexed = decoder.regionMode != RegionMode::None;
    // Nothing here checks the table index, so one-pass decoding needs a scaleIndex of 1 to 4 with
    // four components and of 0 to 3 otherwise. Index 2 with four components takes the 1/2
    // functions.
    if (decoder.onePass) {
        // Four-component images keep the coefficients of the next larger scale.
        const Decoders& kept = kByScale[decoder.scaleIndex - (decoder.numComponents == kMaxComponents)];
        decoder.mcuDecoder = kept.mcu;
        decoder.regionMcuDecoder = kept.regionMcu;
        // This one stays the full-size function, whatever the scale.
        decoder.firstMcuDecoder = DRAVJ_DecodeMcu;
        controller.iMcuDecoder = indexed ? DRAVJ_RegionDecompressOnepass : DRAVJ_DecompressOnepass;
        controller.partialIMcuDecoder = DRAVJ_PartialDecompressOnepass;
        return;
    }
    controller.partialIMcuDecoder = DRAVJ_PartialDecodeSingleiMcuResizeNto1;
    // Smaller scales have no row in the table, and iMcuDecoder then keeps the value it had.
    if (decoder.scaleIndex <= kEighthScale) {
        const Decoders& decoders = kByScale[decoder.scaleIndex];
        controller.iMcuDecoder = indexed ? decoders.regionRow : decoders.wholeRow;
    }
}

// A component keeps the quantisation table that is in force at its first DC scan (T.81 B.2.2).
void prepareScanMultipliers(DecoderInfo& decoder) {
    // At the first scan all components get multipliers, even those that the scan lacks, so none is
    // left without. Later only a first DC scan, with Ss and Ah both 0, renews them, and only for
    // its own components. A component whose DC comes in the second scan thus takes the table in
    // force by then, while AC and refinement scans change nothing.
    if (decoder.scanCount == 0) {
        for (ComponentInfo& component : std::span(decoder.components, decoder.numComponents)) {
            prepareMultipliers(decoder, component);
        }
    } else if (decoder.Ss == 0 && decoder.Ah == 0) {
        for (const ComponentInfo* component : std::span(decoder.scanComponents, decoder.compsInScan)) {
            prepareMultipliers(decoder, decoder.components[component->index]);
        }
    }
}

DecodeResult prepareScan(DecoderInfo& decoder) {
    prepareScanMultipliers(decoder);
    decoder.rangeLimit = rangeLimitTable();
    // Without the option both pointers lead to the same table, so neither is left unset.
    decoder.rangeLimitAlt =
        decoder.owner->options & KORVO_OPTION_LIMIT_CHROMA ? compressedRangeLimitTable() : rangeLimitTable();
    installRowDecoders(decoder);
    decoder.mcuRow = decoder.iMcuRowCounter = 0;
    DRAVJ_SetupiMcu(&decoder);
    return kDecodeOk;
}

}  // namespace
}  // namespace korvo

using namespace korvo;

DecodeResult DRAVJ_InitDecBeforeScan(DecoderInfo* decoder) {
    // A failed set-up returns before the multipliers, range tables and row decoders are touched.
    if (DRAVJ_SetupScan(decoder) != kDecodeOk) return failAt(__func__, __LINE__, kDecodeFailed);
    return prepareScan(*decoder);
}

DecodeResult DRAVJ_InitDecBeforeScanForMidPoint(DecoderInfo* decoder) {
    // Only the set-up function differs from DRAVJ_InitDecBeforeScan; the preparation after it is
    // the same.
    if (DRAVJ_SetupScanForMidPoint(decoder) != kDecodeOk) return failAt(__func__, __LINE__, kDecodeFailed);
    return prepareScan(*decoder);
}
