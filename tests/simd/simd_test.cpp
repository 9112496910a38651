// Each operation against its scalar meaning. Passing on both targets is what makes them agree.
#include "simd/simd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "support/guarded_buffer.h"
#include "support/picture.h"
#include "wide_ops.h"

namespace korvo::test {
namespace {

using namespace simd;

// The trial number is also the source of the seeds, so a failing trial can be run again with the
// same operands.
constexpr int kTrials = 200;

// Random lanes, among them zeros and both extremes.
template <class T>
Vec<T> someVector(uint32_t seed) {
    // The first half of the bytes fills the lanes and the second half decides which are replaced.
    // One deciding byte per lane is enough even for uint8_t, which has the most lanes.
    const Bytes bytes = randomBytes(2 * kVectorBytes, seed);
    const T special[] = {0, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    T lanes[Vec<T>::kLanes];
    std::memcpy(lanes, bytes.data(), sizeof lanes);
    for (int i = 0; i < Vec<T>::kLanes; ++i) {
        // Remainders 0, 1 and 2 of 12 pick a special value, so about a quarter of the lanes hold
        // one. A byte of 13 leaves 1 and gives the minimum, which for unsigned types is zero
        // again.
        if (const int choice = bytes[kVectorBytes + i] % 12; choice < 3) lanes[i] = special[choice];
    }
    return load(lanes);
}

// `scalar` gives lane i of `vector`'s result from the two operands.
template <class T>
void check(const char* name, auto vector, auto scalar) {
    for (int trial = 0; trial < kTrials; ++trial) {
        // Trial 3 uses seeds 6 and 7, so no two operands in a run share a seed.
        const Vec<T> a = someVector<T>(2 * trial), b = someVector<T>(2 * trial + 1);
        const auto result = vector(a, b);
        // The result sets the lane count, because widening operations return fewer lanes than
        // their operands have.
        for (int i = 0; i < result.kLanes; ++i) {
            // The cast wraps the scalar result to the lane type: abs of -32768 is 32768 as an int
            // and is expected as -32768. A failed assertion leaves only this call, so later checks
            // in the same test still run.
            ASSERT_EQ(result[i], static_cast<decltype(result[i])>(scalar(a, b, i))) << name << ", lane " << i;
        }
    }
}

// Both expressions are pasted into lambdas without captures, so they can name only a, b, i, types
// and constants. The text of the vector expression becomes the name in the failure message.
#define CHECK_LANES(T, vector, scalar)                                   \
    check<T>(                                                            \
        #vector, [](auto a, [[maybe_unused]] auto b) { return vector; }, \
        [](auto a, [[maybe_unused]] auto b, int i) { return scalar; })

// Clamping happens in 64 bits, before the narrowing cast could wrap: for uint8_t, 300 becomes 255
// and -5 becomes 0.
template <class T>
T saturate(int64_t value) {
    return static_cast<T>(
        std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Lane i of a followed by b.
template <class T>
T joined(Vec<T> a, Vec<T> b, int i) {
    return i < a.kLanes ? a[i] : b[i - a.kLanes];
}

TEST(Simd, Arithmetic) {
    // The scalar side multiplies in 64 bits because signed 32-bit overflow is undefined. The cast
    // in check then keeps the low 32 bits.
    CHECK_LANES(int32_t, a * b + a, int64_t{a[i]} * b[i] + a[i]);
    CHECK_LANES(int16_t, (a >> 3) - (b << 5), (a[i] >> 3) - b[i] * 32);
    CHECK_LANES(uint16_t, select(greater(a, b), a >> 1, b), a[i] > b[i] ? a[i] >> 1 : b[i]);
    CHECK_LANES(int16_t, clamp(a, -9, 300), std::clamp<int>(a[i], -9, 300));
    CHECK_LANES(int16_t, addSaturate(a, b), saturate<int16_t>(a[i] + b[i]));
    CHECK_LANES(uint8_t, subtractSaturate(a, b), saturate<uint8_t>(a[i] - b[i]));
    CHECK_LANES(uint8_t, averageRound(a, b), (a[i] + b[i] + 1) >> 1);
    CHECK_LANES(int16_t, abs(a), std::abs(a[i]));
    CHECK_LANES(int16_t, multiplyBySign(a, b), a[i] * std::clamp<int>(b[i], -1, 1));
    // Without uint32_t both factors would be promoted to int, which 65535 * 65535 overflows.
    CHECK_LANES(uint16_t, multiplyHigh(a, b), uint32_t{a[i]} * b[i] >> 16);
    // Setting the lowest bit of b keeps it from being -32768. That value squared would give 32768,
    // the one Q15 product that does not fit int16_t.
    CHECK_LANES(int16_t, multiplyQ15(a, b | splat<int16_t>(1)), (a[i] * (b[i] | 1) + 0x4000) >> 15);
    // Scaling down keeps the value in range for the conversion back: INT32_MAX as a float rounds
    // up to 2^31, which int32_t cannot hold.
    CHECK_LANES(int32_t, truncate(toFloat(a) * splat<float>(0.3f)), static_cast<float>(a[i]) * 0.3f);
    CHECK_LANES(int32_t, truncate(toFloat(a) / splat<float>(3)), static_cast<float>(a[i]) / 3);
}

TEST(Simd, WideningAndNarrowing) {
    // Adding the low half of one operand to the high half of the other checks both halves at once.
    CHECK_LANES(uint8_t, widen(a).low + widen(b).high, a[i] + b[i + 8]);
    CHECK_LANES(uint16_t, widen(a).low + widen(b).high, a[i] + b[i + 4]);
    CHECK_LANES(int16_t, widen(a).low + widen(b).high, a[i] + b[i + 4]);
    CHECK_LANES(uint8_t, addPairs(a), a[2 * i] + a[2 * i + 1]);
    // 4096 is half of 2^13, so the shift rounds to nearest. Extreme lanes come to nearly 116000
    // after it, which exercises the saturation.
    CHECK_LANES(int16_t, descale<13>(weightedSum(a, 9000, b, -20000)),
                saturate<int16_t>((a[i] * 9000 - b[i] * 20000 + 4096) >> 13));
    // The shift brings a into -512..511, so its lanes fall below, inside and above the range of
    // uint8_t.
    CHECK_LANES(int16_t, narrowToU8(a >> 6, b), saturate<uint8_t>(joined(a >> 6, b, i)));
    CHECK_LANES(int32_t, narrowToU16(a >> 14, b), saturate<uint16_t>(joined(a >> 14, b, i)));
}

TEST(Simd, Pairs) {
    CHECK_LANES(int16_t, weightedSum(lowPairs(a, b), 9000, -20000), a[i] * 9000 - b[i] * 20000);
    CHECK_LANES(int16_t, weightedSum(highPairs(a, b), -32768, 3), a[i + 4] * -32768 + b[i + 4] * 3);
    // Only the low 16 bits of each shifted lane survive: 2^26 >> 11 is 32768, which becomes -32768
    // before it is weighted.
    CHECK_LANES(int32_t, weightedSum(shiftToPairs<11>(a, b), 1, 7),
                int16_t(a[i] >> 11) + int16_t(b[i] >> 11) * 7);

    const auto row = [](int y) { return lowPairs(someVector<int16_t>(y), someVector<int16_t>(y + 4)); };
    Pairs rows[] = {row(0), row(1), row(2), row(3)};
    // The transpose works in place, so the comparison rebuilds the original rows from their seeds.
    // Weights 1 and 7 fold each pair into one number and, being unequal, reveal swapped members.
    transpose(rows);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(weightedSum(rows[x], 1, 7)[y], weightedSum(row(y), 1, 7)[x]);
    }
}

template <class T>
void checkShuffles() {
    CHECK_LANES(T, zipLow(a, b), (i % 2 ? b : a)[i / 2]);
    // With 8 lanes, lane 5 is b[(8 + 5) / 2], which is b[6].
    CHECK_LANES(T, zipHigh(a, b), (i % 2 ? b : a)[(a.kLanes + i) / 2]);
    CHECK_LANES(T, evenLanes(a, b), joined(a, b, 2 * i));
    CHECK_LANES(T, oddLanes(a, b), joined(a, b, 2 * i + 1));
    CHECK_LANES(T, lowHalves(a, b), i < a.kLanes / 2 ? a[i] : b[i - a.kLanes / 2]);
    // The second half of the result needs no offset, since lane i of b is already in b's upper
    // half.
    CHECK_LANES(T, highHalves(a, b), i < a.kLanes / 2 ? a[i + a.kLanes / 2] : b[i]);
    CHECK_LANES(T, reverse(a), a[a.kLanes - 1 - i]);

    constexpr int kSize = Vec<T>::kLanes;
    // As many rows as lanes make a square, so lane y of new row x must be lane x of old row y.
    Vec<T> rows[kSize];
    for (int y = 0; y < kSize; ++y) rows[y] = someVector<T>(y);
    transpose(rows);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) ASSERT_EQ(rows[x][y], someVector<T>(y)[x]);
    }
}

TEST(Simd, Shuffles) {
    checkShuffles<uint8_t>();
    checkShuffles<int16_t>();
    checkShuffles<uint32_t>();
    CHECK_LANES(uint8_t, lookUpBytes(a, min(b & splat<uint8_t>(0x8F), splat<uint8_t>(kZeroByte))),
                b[i] & kZeroByte ? 0 : a[b[i] & 15]);
}

TEST(Simd, Masks) {
    // The four constants pick bits 0, 7, 8 and 15 of the mask, the ends of each group of eight
    // lanes. Result lane 2, for example, must have bit 8 set exactly when a[8] is not zero.
    CHECK_LANES(uint8_t, splat<uint32_t>(nonZeroLanes(a)) & make<uint32_t>(1, 1 << 7, 1 << 8, 1 << 15),
                (a[i / 2 * 8 + i % 2 * 7] != 0) << (i / 2 * 8 + i % 2 * 7));
    EXPECT_TRUE(allZero(splat<int16_t>(0)));
    // A single bit at the very top of the last lane is the easiest one to miss.
    EXPECT_FALSE(allZero(make<uint32_t>(0, 0, 0, 1u << 31)));
}

template <size_t Count>
void checkInterleaving(Channels<Count> (*loadPixels)(const uint8_t*)) {
    const GuardedBuffer pixels(randomBytes(16 * Count));
    const Channels<Count> channels = loadPixels(pixels.data());
    // With three channels, byte 7 is lane 2 of channel 1.
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(channels[i % Count][i / Count], pixels[i]);

    const GuardedBuffer stored(pixels.size());
    std::apply([&](auto... channel) { storeInterleaved(stored.data(), channel...); }, channels);
    EXPECT_TRUE(sameBytes(stored, pixels));
    if constexpr (Count == 4) {
        const GuardedBuffer inOrder(pixels.size());
        std::apply(
            [&](auto... channel) { storeInterleavedInOrder(inOrder.data(), inStoreOrder(channel)...); },
            channels);
        EXPECT_TRUE(sameBytes(inOrder, pixels));
    }
}

TEST(Simd, InterleavedPixels) {
    checkInterleaving<2>([](const uint8_t* pixels) { return loadInterleaved2(pixels); });
    checkInterleaving<3>([](const uint8_t* pixels) { return loadInterleaved3(pixels); });
    checkInterleaving<4>([](const uint8_t* pixels) { return loadInterleaved4(pixels); });
}

TEST(Simd, HalfVectorsTouchEightBytes) {
    const GuardedBuffer source(randomBytes(8)), low(8), high(8);
    const U8x16 v = loadLow(source.data());
    storeLow(low.data(), v);
    storeHigh(high.data(), v);
    EXPECT_TRUE(sameBytes(low, source));
    // The upper eight lanes must come out as zeros, so loadLow has to clear them.
    EXPECT_TRUE(sameBytes(high, Bytes(8, 0)));

    const U16x8 words = loadWidened(source.data());
    for (int i = 0; i < words.kLanes; ++i) EXPECT_EQ(words[i], source[i]);
}

#if !KORVO_NEON
// Each 256-bit operation does to both halves what its 128-bit form does to one vector.
class WideVectorsActAsTwoNarrowOnes : public testing::Test {
    // Written by hand instead of with TEST, which would register it on every processor.
    void TestBody() override;
};

void WideVectorsActAsTwoNarrowOnes::TestBody() {
    const auto same = [](const uint8_t* got, auto expected) {
        uint8_t bytes[kVectorBytes];
        store(bytes, as<uint8_t>(expected));
        return std::equal(bytes, bytes + kVectorBytes, got);
    };
    for (int trial = 0; trial < kTrials; ++trial) {
        const GuardedBuffer operands(randomBytes(kWideOperandBytes, trial));
        WideResults r;
        korvo_test_run_wide_operations(operands.data(), r);
        for (int half = 0; half < 2; ++half) {
            SCOPED_TRACE(half ? "high half" : "low half");
            // Operand i begins at byte 32 * i, and its high half 16 bytes later: the high half of
            // operand 2 starts at 80.
            const auto operand = [&](int i) { return load(operands.data() + 32 * i + 16 * half); };
            const U8x16 a = operand(0), b = operand(1), c = operand(2);
            const I16x8 a16 = as<int16_t>(a), b16 = as<int16_t>(b);
            const int at = 16 * half;
            EXPECT_TRUE(same(r.zipLowBytes + at, zipLow(a, b)));
            EXPECT_TRUE(same(r.zipHighWords + at, zipHigh(a16, b16)));
            EXPECT_TRUE(same(r.widenedLow + at, widen(a).low));
            EXPECT_TRUE(same(r.widenedHigh + at, widen(a).high));
            EXPECT_TRUE(same(r.weightedLow + at, weightedSum(a16, 9000, b16, -20000).low));
            EXPECT_TRUE(same(r.weightedHigh + at, weightedSum(a16, 9000, b16, -20000).high));
            EXPECT_TRUE(same(r.multipliedQ15 + at, multiplyQ15(a16, b16)));
            EXPECT_TRUE(same(r.multipliedHigh + at, multiplyHigh(as<uint16_t>(a), as<uint16_t>(b))));
            EXPECT_TRUE(same(r.narrowedToU8 + at, narrowToU8(a16, b16)));
            EXPECT_TRUE(same(r.narrowedToI16 + at, narrowToI16(as<int32_t>(a), as<int32_t>(b))));
            EXPECT_TRUE(same(r.narrowedToU16 + at, narrowToU16(as<int32_t>(a), as<int32_t>(b))));
            uint8_t three[3 * kVectorBytes];
            storeInterleaved(three, a, b, c);
            EXPECT_TRUE(std::equal(three, three + sizeof three, r.threeChannels + sizeof three * half));
        }
        // This load runs straight through 16 consecutive bytes instead of working per half, so it
        // is checked outside the loop over halves.
        for (int i = 0; i < 16; ++i) {
            uint16_t word;
            std::memcpy(&word, r.loadedWidened + 2 * i, sizeof word);
            ASSERT_EQ(word, operands[i]);
        }
        // Pixels must be in order across the whole 256 bits. Byte 70 is channel 2 of pixel 17,
        // which is operands[81].
        for (int i = 0; i < 128; ++i) ASSERT_EQ(r.fourChannelsInOrder[i], operands[32 * (i % 4) + i / 4]);
    }
}

// The test exists only where the processor has the 256-bit vectors, as it does not exist on ARM.
[[maybe_unused]] const bool kWideVectorsTested =
    hasWideVectors() &&
    testing::RegisterTest("Simd", "WideVectorsActAsTwoNarrowOnes", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new WideVectorsActAsTwoNarrowOnes; });
#endif

}  // namespace
}  // namespace korvo::test
