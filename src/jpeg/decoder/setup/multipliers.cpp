/*
 * Derives the dequantisation multipliers of a component from the quantisation table that applies
 * to it, with typical tables standing in when the decoder holds none that fits.
 */
#include "jpeg/decoder/setup/multipliers.h"

#include <cmath>

#include "foundation/jpeg_typical_tables.h"

namespace korvo {
namespace {

constexpr QuantTable atQuality85(QuantTable table) {
    // Takes 30 percent, rounded to the nearest: 16 becomes 530 / 100 = 5.
    for (uint16_t& value : table.values) value = static_cast<uint16_t>((value * 30 + 50) / 100);
    return table;
}

constexpr QuantTable kTypicalLuma = atQuality85({{KORVO_TYPICAL_LUMA_QUANTIZERS}});
constexpr QuantTable kTypicalChroma = atQuality85({{KORVO_TYPICAL_CHROMA_QUANTIZERS}});

// sqrt(2) cos(k pi / 16), and 1 for k = 0: what the fast (AAN) transform leaves out of frequency k.
constexpr double kAanFactors[kBlockSide] = {1.0, 1.3870398453221475, 1.3065629648763766, 1.1758756024193588,
                                            1.0, 0.7856949583871023, 0.5411961001461971, 0.2758993792829431};

// With 12 fractional bits, from factors that have 14.
int32_t aanScaled(int32_t value, int position) {
    // `position` must be in row order, not zigzag. At position 9 the factor is 1.3870 squared, or
    // 31521 with 14 bits; a value of 16 then gives 126084, which is 30.78 with 12.
    const double factor = kAanFactors[position / kBlockSide] * kAanFactors[position % kBlockSide];
    return value * static_cast<int32_t>(std::lround(factor * (1 << 14))) >> 2;
}

const QuantTable& quantTableFor(const DecoderInfo& decoder, const ComponentInfo& component) {
    // The component's index is the second choice of table number, and a missing table does not
    // fail the decode.
    for (const int number : {component.quantId, component.index}) {
        if (number < kMaxTables && decoder.quantTables[number]) return *decoder.quantTables[number];
    }
    return component.index == 0 ? kTypicalLuma : kTypicalChroma;
}

}  // namespace

void prepareMultipliers(const DecoderInfo& decoder, ComponentInfo& component) {
    component.quantTable = &quantTableFor(decoder, component);
    for (int i = 0; i < kBlockCoefs; ++i) {
        const auto value = static_cast<int16_t>(component.quantTable->values[i]);
        // The values are copied, so replacing the table later does not alter multipliers already
        // made.
        component.dequantTable.narrow[i] = value;
        component.dequantTable.wide[i] =
            decoder.scaleNumerator == kThreeEighths ? aanScaled(value, i) : value;
    }
}

}  // namespace korvo
