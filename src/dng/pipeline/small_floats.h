// The 16-bit and 24-bit floating-point samples of DNG.
// Infinities become the largest finite value, and NaN becomes 0.
#pragma once

#include <bit>
#include <cstdint>

namespace korvo::dng {

// Widens a number made of a sign, `ExponentBits` and `FractionBits` in the manner of IEEE 754.
template <int ExponentBits, int FractionBits>
float widenToFloat(uint32_t bits) {
    constexpr int kFloatFractionBits = 23;
    constexpr uint32_t kFloatBias = 127;
    constexpr uint32_t kBias = (1U << (ExponentBits - 1)) - 1;
    constexpr uint32_t kSign = 1U << (ExponentBits + FractionBits);
    constexpr uint32_t kSmallestNormal = 1U << FractionBits;
    constexpr uint32_t kInfinity = kSign - kSmallestNormal;
    constexpr float kSubnormalUnit =
        std::bit_cast<float>((kFloatBias + 1 - kBias - FractionBits) << kFloatFractionBits);

    uint32_t magnitude = bits & (kSign - 1);
    if (magnitude > kInfinity) return 0;
    if (magnitude == kInfinity) --magnitude;
    const float value = magnitude < kSmallestNormal
                            ? static_cast<float>(magnitude) * kSubnormalUnit
                            : std::bit_cast<float>((magnitude << (kFloatFractionBits - FractionBits)) +
                                                   ((kFloatBias - kBias) << kFloatFractionBits));
    return (bits & kSign) != 0 ? -value : value;
}

inline float DNG_HalfToFloat(uint16_t half) { return widenToFloat<5, 10>(half); }

// Takes three bytes, the most significant first.
inline float DNG_FP24ToFloat(const uint8_t* bytes) {
    return widenToFloat<7, 16>(uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2]);
}

}  // namespace korvo::dng
