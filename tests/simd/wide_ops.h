// The 256-bit operations, run by a file built for AVX2. Only bytes cross between it and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvo::test {

// Four operands of 32 bytes each, one after the other.
inline constexpr size_t kWideOperandBytes = 4 * 32;

// The results, in the order of the list in the source.
struct WideResults {
    uint8_t zipLowBytes[32], zipHighWords[32];
    uint8_t widenedLow[32], widenedHigh[32];
    uint8_t weightedLow[32], weightedHigh[32];
    uint8_t multipliedQ15[32], multipliedHigh[32];
    uint8_t narrowedToU8[32], narrowedToI16[32], narrowedToU16[32];
    uint8_t loadedWidened[32];
    uint8_t threeChannels[96];
    uint8_t fourChannelsInOrder[128];
};

// Only where the processor has AVX2. C linkage gives the build a plain name to keep.
extern "C" void korvo_test_run_wide_operations(const uint8_t* operands, WideResults& results);

}  // namespace korvo::test
