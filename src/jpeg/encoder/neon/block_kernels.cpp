/*
 * Turns 8 x 8 samples into quantised DCT coefficients, holding each row in a vector of eight
 * 16-bit lanes. Samples are centred on zero, transformed along rows and then columns, and divided
 * by means of multiplications. transformBlock() keeps all of this in registers, while the exported
 * functions run the same helpers one step at a time through memory.
 */
#include "jpeg/encoder/neon/block_kernels.h"

#include "simd/simd.h"

namespace korvo::encoder {
namespace {

using namespace simd;

using BlockRows = I16x8[kBlockSide];

// The weights are sqrt(2) cos(k pi / 16) in 13-bit fixed point. Those that differ by one from their
// fellows are the sums of rounded factors, and part of the encoder's fixed arithmetic.
constexpr int kWeightBits = 13;
// Row i yields coefficient 4i + 2. As 8192 stands for one, 4433 is about 0.541.
constexpr int16_t kEvenWeights[2][2] = {{10703, 4433}, {4433, -10704}};
// Row i yields coefficient 2i + 1 from the differences of samples 0 and 7, 1 and 6, 2 and 5, 3 and
// 4.
constexpr int16_t kOddWeights[4][4] = {
    {11363, 9633, 6437, 2260},
    {9633, -2259, -11362, -6436},
    {6437, -11362, 2261, 9633},
    {2260, -6436, 9633, -11363},
};

// Fraction bits kept between the two passes.
constexpr int kCarriedBits = 2;

enum class Pass { First, Second };

// The 8-point DCT across the vectors, in each lane.
template <Pass pass>
KORVO_INLINE void transformLanes(BlockRows& v) {
    // The first pass shifts by 13 - 2 = 11 and leaves results four times too large; the second
    // shifts by 15 and takes that out again.
    constexpr int kShift = pass == Pass::First ? kWeightBits - kCarriedBits : kWeightBits + kCarriedBits;
    // Coefficients 0 and 4 have no weights, so only the carried bits are shifted. More would not
    // fit: a block of -128 gives -1024 << 2 = -4096, and eight of those make -32768, the lowest
    // 16-bit value.
    const auto rescale = [](I16x8 x) { return pass == Pass::First ? x << kCarriedBits : x >> kCarriedBits; };

    // Inputs are all combined before the first result is stored, because the transform works in
    // place.
    const I16x8 sums[] = {v[0] + v[7], v[1] + v[6], v[2] + v[5], v[3] + v[4]};
    const I16x8 odd[] = {v[0] - v[7], v[1] - v[6], v[2] - v[5], v[3] - v[4]};

    const I16x8 outer = sums[0] + sums[3];
    const I16x8 inner = sums[1] + sums[2];
    v[0] = rescale(outer + inner);
    v[4] = rescale(outer - inner);
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i) {
        const auto& weights = kEvenWeights[i];
        v[4 * i + 2] =
            descale<kShift>(weightedSum(sums[0] - sums[3], weights[0], sums[1] - sums[2], weights[1]));
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const auto& weights = kOddWeights[i];
        v[2 * i + 1] = descale<kShift>(weightedSum(odd[0], weights[0], odd[1], weights[1]) +
                                       weightedSum(odd[2], weights[2], odd[3], weights[3]));
    }
}

// The first transposition puts each row's samples in one lane, and the second turns the block back
// for the columns. A flat block of 10 gives 80 << 2 = 320, then 2560 >> 2 = 640.
KORVO_INLINE void forwardDct(BlockRows& rows) {
    transpose(rows);
    transformLanes<Pass::First>(rows);
    transpose(rows);
    transformLanes<Pass::Second>(rows);
}

KORVO_INLINE I16x8 centredSamples(const uint8_t* samples) {
    // Maps 0 to 255 onto -128 to 127.
    return as<int16_t>(widen(loadLow(samples)).low) - splat<int16_t>(kCentreSample);
}

// Divides magnitudes and restores the sign last, so that x and -x round alike. Each multiplyHigh()
// keeps the upper 16 bits of a product: 100 with a reciprocal of 32768 gives 50, and a scale of
// 16384 then gives 12. `first` selects the row's eight divisors.
KORVO_INLINE I16x8 quantizeRow(I16x8 values, const Divisors& divisors, int first) {
    const U16x8 dividend = as<uint16_t>(abs(values)) + load(divisors.correction + first);
    const U16x8 quotient =
        multiplyHigh(multiplyHigh(dividend, load(divisors.reciprocal + first)), load(divisors.scale + first));
    return multiplyBySign(as<int16_t>(quotient), values);
}

}  // namespace

void transformBlock(const uint8_t* const* rows, int column, const Divisors& divisors, int16_t* block) {
    BlockRows values;
#pragma GCC unroll 8
    for (int i = 0; i < kBlockSide; ++i) values[i] = centredSamples(rows[i] + column);
    forwardDct(values);
#pragma GCC unroll 8
    for (int i = 0; i < kBlockSide; ++i) {
        store(block + i * kBlockSide, quantizeRow(values[i], divisors, i * kBlockSide));
    }
}

}  // namespace korvo::encoder

using namespace korvo::encoder;

void convsamp_neon(const uint8_t* const* rows, int column, int16_t* workspace) {
    for (int i = 0; i < kBlockSide; ++i) store(workspace + i * kBlockSide, centredSamples(rows[i] + column));
}

// Expects values already centred, and overwrites them with the coefficients.
void fdct_islow_neon(int16_t* workspace) {
    BlockRows values;
    for (int i = 0; i < kBlockSide; ++i) values[i] = load(workspace + i * kBlockSide);
    forwardDct(values);
    for (int i = 0; i < kBlockSide; ++i) store(workspace + i * kBlockSide, values[i]);
}

void quantize_neon(int16_t* block, const Divisors* divisors, const int16_t* workspace) {
    for (int i = 0; i < kBlockSize; i += kBlockSide) {
        store(block + i, quantizeRow(load(workspace + i), *divisors, i));
    }
}
