// What every scan needs before its data is decoded.
#include <algorithm>

#include "foundation/log.h"
#include "jpeg/decoder/drivers/sequential_rows.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/scan_info.h"
#include "jpeg/decoder/entropy/scan_setup.h"
#include "jpeg/decoder/idct/selection.h"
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

constexpr Decoders kByScale[] = {
    {DRAVJ_DecodeSingleiMcu, DRAVJ_RegionDecodeSingleiMcu, DRAVJ_DecodeMcu, DRAVJ_DecodeMcuRegion},
    {DRAVJ_DecodeSingleiMcuResize2to1, DRAVJ_RegionDecodeSingleiMcuResize2to1, DRAVJ_DecodeMcu_2to1,
     DRAVJ_DecodeMcu_2to1Region},
    {DRAVJ_DecodeSingleiMcuResize4to1, DRAVJ_RegionDecodeSingleiMcuResize4to1, DRAVJ_DecodeMcu_4to1,
     DRAVJ_DecodeMcu_4to1Region},
    {DRAVJ_DecodeSingleiMcuResize8to1, DRAVJ_RegionDecodeSingleiMcuResize8to1, DRAVJ_DecodeMcu_8to1,
     DRAVJ_DecodeMcu_8to1Region},
};

// What the decoders of each scale keep.
constexpr int kKeptByScale[] = {kBlockCoefs, kKeptAtHalf, kKeptAtQuarter, kKeptAtEighth};

// In one pass a component's block may be larger than the scale's (the chroma of 4:2:0 at 1/2 is made 8 x 8),
// so each keeps the coefficients that its own transform reads. Four-component images keep those of a block
// twice as large.
int keptCoefs(const DecoderInfo& decoder, const ComponentInfo& component) {
    const int enlarged = decoder.numComponents == kMaxComponents ? 2 : 1;
    return lastPositionRead(decoder, component.index, enlarged) + 1;
}

void installRowDecoders(DecoderInfo& decoder) {
    CoefController& controller = decoder.coefController;
    const bool indexed = decoder.regionMode != RegionMode::None;
    if (decoder.onePass) {
        const std::span kept(decoder.keptCoefs, decoder.compsInScan);
        for (int position = 0; position < decoder.compsInScan; ++position)
            kept[position] = uint8_t(keptCoefs(decoder, *decoder.scanComponents[position]));
        // Where every block keeps the same, the decoders of that scale serve.
        const auto scale = std::ranges::find(kKeptByScale, kept[0]) - std::begin(kKeptByScale);
        const bool even = std::ranges::count(kept, kept[0]) == decoder.compsInScan;
        decoder.mcuDecoder = even ? kByScale[scale].mcu : decodeMcuAsTransformed;
        decoder.regionMcuDecoder = even ? kByScale[scale].regionMcu : decodeMcuAsTransformedRegion;
        decoder.firstMcuDecoder = DRAVJ_DecodeMcu;
        controller.iMcuDecoder = indexed ? DRAVJ_RegionDecompressOnepass : DRAVJ_DecompressOnepass;
        controller.partialIMcuDecoder = DRAVJ_PartialDecompressOnepass;
        return;
    }
    controller.partialIMcuDecoder = DRAVJ_PartialDecodeSingleiMcuResizeNto1;
    if (decoder.scaleIndex <= kEighthScale) {
        const Decoders& decoders = kByScale[decoder.scaleIndex];
        controller.iMcuDecoder = indexed ? decoders.regionRow : decoders.wholeRow;
    }
}

// A component keeps the quantisation table that is in force at its first DC scan (T.81 B.2.2).
void prepareScanMultipliers(DecoderInfo& decoder) {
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
    if (DRAVJ_SetupScan(decoder) != kDecodeOk) return failAt(__func__, __LINE__, kDecodeFailed);
    return prepareScan(*decoder);
}

DecodeResult DRAVJ_InitDecBeforeScanForMidPoint(DecoderInfo* decoder) {
    if (DRAVJ_SetupScanForMidPoint(decoder) != kDecodeOk) return failAt(__func__, __LINE__, kDecodeFailed);
    return prepareScan(*decoder);
}
