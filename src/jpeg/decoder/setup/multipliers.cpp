#include "jpeg/decoder/setup/multipliers.h"

#include <cmath>

namespace korvo {
namespace {

constexpr QuantTable atQuality85(QuantTable table) {
    for (uint16_t& value : table.values) value = static_cast<uint16_t>((value * 30 + 50) / 100);
    return table;
}

// T.81 tables K.1 and K.2.
// clang-format off
constexpr QuantTable kTypicalLuma = atQuality85({{
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99}});
constexpr QuantTable kTypicalChroma = atQuality85({{
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99}});
// clang-format on

// sqrt(2) cos(k pi / 16), and 1 for k = 0: what the fast (AAN) transform leaves out of frequency k.
constexpr double kAanFactors[kBlockSide] = {1.0, 1.3870398453221475, 1.3065629648763766, 1.1758756024193588,
                                            1.0, 0.7856949583871023, 0.5411961001461971, 0.2758993792829431};

// With 12 fractional bits, from factors that have 14.
int32_t aanScaled(int32_t value, int position) {
    const double factor = kAanFactors[position / kBlockSide] * kAanFactors[position % kBlockSide];
    return value * static_cast<int32_t>(std::lround(factor * (1 << 14))) >> 2;
}

const QuantTable& quantTableFor(const DecoderInfo& decoder, const ComponentInfo& component) {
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
        component.dequantTable.narrow[i] = value;
        component.dequantTable.wide[i] =
            decoder.scaleNumerator == kThreeEighths ? aanScaled(value, i) : value;
    }
}

}  // namespace korvo
