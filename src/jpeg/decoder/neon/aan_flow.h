// The scaled 8-point inverse DCT of Arai, Agui and Nakajima, which leaves most of its
// multiplications to the dequantisation table.
#pragma once

#include <array>

namespace korvo::idct {

// The flow's factors have this many fractional bits.
inline constexpr int kAanFactorBits = 8;

// Inputs carry two fractional bits, and the two passes together gain a factor of eight.
inline constexpr int kAanResultBits = 5;

// Frequencies 0..7 to samples 0..7. `times(x, factor)` is floor(x * factor / 256) in the
// arithmetic of `Value`.
template <class Value, class Times>
inline std::array<Value, 8> aanFlow(const std::array<Value, 8>& f, Times times) {
    constexpr int kSqrt2 = 362;          // 2 cos(4 pi / 16)
    constexpr int kTwoCos2 = 473;        // 2 cos(2 pi / 16)
    constexpr int kCosDifference = 277;  // 2 (cos(2 pi / 16) - cos(6 pi / 16))
    constexpr int kCosSum = 669;         // 2 (cos(2 pi / 16) + cos(6 pi / 16))

    const Value outer = f[2] + f[6];
    const Value inner = times(f[2] - f[6], kSqrt2) - outer;
    const Value even0 = f[0] + f[4] + outer;
    const Value even1 = f[0] - f[4] + inner;
    const Value even2 = f[0] - f[4] - inner;
    const Value even3 = f[0] + f[4] - outer;

    const Value ends = f[1] - f[7];
    const Value middles = f[3] - f[5];
    const Value shared = times(ends - middles, kTwoCos2);
    const Value odd0 = (f[1] + f[7]) + (f[3] + f[5]);
    const Value odd1 = times(middles, kCosSum) + shared - odd0;
    const Value odd2 = times((f[1] + f[7]) - (f[3] + f[5]), kSqrt2) - odd1;
    const Value odd3 = shared - times(ends, kCosDifference) - odd2;

    return {even0 + odd0, even1 + odd1, even2 + odd2, even3 + odd3,
            even3 - odd3, even2 - odd2, even1 - odd1, even0 - odd0};
}

}  // namespace korvo::idct
