// Built for AVX2 whatever the rest of the tests are built for, and called only where the processor has it.
// Like the library's AVX2 file, it is renamed apart by the build, but for korvo_test_run_wide_operations.
#include "wide_ops.h"

#include "simd/simd.h"

#if KORVO_AVX2

namespace korvo::test {

using namespace simd;

namespace {

template <class T>
using Wide256 = Vec<T, kWideVectorBytes>;

template <class T>
KORVO_INLINE void put(uint8_t* to, Wide256<T> v) {
    store(to, as<uint8_t>(v));
}

}  // namespace

[[gnu::flatten]] void korvo_test_run_wide_operations(const uint8_t* operands, WideResults& results) {
    const auto operand = [&](int i) { return load<kWideVectorBytes>(operands + 32 * i); };
    const Wide256<uint8_t> a = operand(0), b = operand(1), c = operand(2), d = operand(3);
    put(results.zipLowBytes, zipLow(a, b));
    put(results.zipHighWords, zipHigh(as<int16_t>(a), as<int16_t>(b)));
    const Wide<uint16_t, kWideVectorBytes> widened = widen(a);
    put(results.widenedLow, widened.low);
    put(results.widenedHigh, widened.high);
    const Wide<int32_t, kWideVectorBytes> weighted =
        weightedSum(as<int16_t>(a), 9000, as<int16_t>(b), -20000);
    put(results.weightedLow, weighted.low);
    put(results.weightedHigh, weighted.high);
    put(results.multipliedQ15, multiplyQ15(as<int16_t>(a), as<int16_t>(b)));
    put(results.multipliedHigh, multiplyHigh(as<uint16_t>(a), as<uint16_t>(b)));
    put(results.narrowedToU8, narrowToU8(as<int16_t>(a), as<int16_t>(b)));
    put(results.narrowedToI16, narrowToI16(as<int32_t>(a), as<int32_t>(b)));
    put(results.narrowedToU16, narrowToU16(as<int32_t>(a), as<int32_t>(b)));
    put(results.loadedWidened, loadWidened<kWideVectorBytes>(operands));
    storeInterleaved(results.threeChannels, a, b, c);
    storeInterleavedInOrder(results.fourChannelsInOrder, inStoreOrder(a), inStoreOrder(b), inStoreOrder(c),
                            inStoreOrder(d));
}

}  // namespace korvo::test

#endif
