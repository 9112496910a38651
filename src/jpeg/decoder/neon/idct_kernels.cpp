/*
 * Inverse transforms that dequantise a block into 16-bit lanes, run one pass down the columns and
 * one along the rows, then write samples at `column` of each output row. The three accurate sizes
 * share fourColumns and finishRows, and differ in the butterfly that `Size` picks. The fast
 * transform applies one pass-and-transpose step twice. The two low kernels use only the lowest 4 x
 * 4 or 2 x 2 coefficients, and cut samples to a byte where the others saturate.
 */
#include "jpeg/decoder/neon/idct_kernels.h"

#include "jpeg/decoder/neon/aan_flow.h"
#include "jpeg/decoder/neon/four_point.h"

namespace korvo {
namespace {

using namespace idct;
using namespace simd;

constexpr int kLevelShift = 128;

using Rows = std::array<I16x8, 8>;

KORVO_INLINE Rows dequantise(const void* multipliers, const Coef* block) {
    Rows rows;
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y)
        rows[y] = load(block + 8 * y) * load(static_cast<const int16_t*>(multipliers) + 8 * y);
    return rows;
}

// Undoes the level shift and saturates.
KORVO_INLINE U8x16 toSamples(I16x8 low, I16x8 high) {
    // Callers have already shifted their results right, by at least 5 bits from 16 or 18 from 32,
    // so adding 128 cannot overflow a lane.
    const I16x8 level = splat<int16_t>(kLevelShift);
    return narrowToU8(low + level, high + level);
}

// Four columns of four results each, as four rows of four samples.
KORVO_INLINE U32x4 toRows(I32x4 a, I32x4 b, I32x4 c, I32x4 d) {
    // The narrowed bytes lie as a0..a3, b0..b3, c0..c3, d0..d3. Taking 0, 4, 8 and 12 first
    // gathers a0 b0 c0 d0, the first row, into one 32-bit lane.
    const U8x16 byRow = make<uint8_t>(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    return as<uint32_t>(lookUpBytes(toSamples(narrowToI16(a, b), narrowToI16(c, d)), byRow));
}

// Stores up to four rows, given by columns.
template <size_t Size>
KORVO_INLINE void storeColumns(const Samples<Size>& s, SampleRows rows, uint32_t column) {
    // With two columns the indices wrap to 0 and 1 again, so each row's lane holds its two samples
    // twice; the copy below takes only `Size` bytes of it.
    const U32x4 left = toRows(s[0], s[1], s[2 % Size], s[3 % Size]);
    if constexpr (Size == 8) {
        const U32x4 right = toRows(s[4], s[5], s[6], s[7]);
        // Interleaving 32-bit lanes puts the left and right halves of a row side by side, two
        // whole rows to a vector.
        const U8x16 upper = as<uint8_t>(zipLow(left, right)), lower = as<uint8_t>(zipHigh(left, right));
        storeLow(rows[0] + column, upper);
        storeHigh(rows[1] + column, upper);
        storeLow(rows[2] + column, lower);
        storeHigh(rows[3] + column, lower);
    } else {
#pragma GCC unroll 4
        for (size_t y = 0; y < Size; ++y) {
            const uint32_t samples = left[y];
            std::memcpy(rows[y] + column, &samples, Size);
        }
    }
}

// The second pass over the first pass's results for columns 0..3 and 4..7. Narrowing the two side by side
// pairs each frequency k with k + 4, just as the butterfly wants them.
template <int Size>
KORVO_INLINE void finishRows(const Samples<Size>& left, const Samples<Size>& right, SampleRows rows,
                             uint32_t column) {
    // For Size 2, rows 2 and 3 repeat rows 0 and 1 just to fill the transpose; storeColumns writes
    // only two rows. Size 8 needs a second round of the loop for rows 4..7.
    const auto row = [&](int y) { return shiftToPairs<kColumnShift<Size>>(left[y % Size], right[y % Size]); };
#pragma GCC unroll 2
    for (int top = 0; top < Size; top += 4) {
        Pairs f[] = {row(top), row(top + 1), row(top + 2), row(top + 3)};
        transpose(f);
        storeColumns(alongRows<Size>(f), rows + top, column);
    }
}

// The first pass over columns 0..3 with lowPairs, or 4..7 with highPairs.
template <int Size, Pairs pairUp(I16x8, I16x8)>
KORVO_INLINE Samples<Size> fourColumns(const Rows& r) {
    return downColumns<Size, Pairs>(
        {pairUp(r[0], r[4]), pairUp(r[1], r[5]), pairUp(r[2], r[6]), pairUp(r[3], r[7])});
}

template <int Size>
KORVO_INLINE void accurate(const Rows& r, SampleRows rows, uint32_t column) {
    finishRows<Size>(fourColumns<Size, lowPairs>(r), fourColumns<Size, highPairs>(r), rows, column);
}

// What both passes make of a lone DC value.
KORVO_INLINE void fillBlock(int16_t dc, SampleRows rows, uint32_t column) {
    // With no other frequency the weights cancel out and only the shifts remain. A DC of 80
    // becomes 320 after the first pass, then (320 + 16) >> 5 = 10, and the level shift makes it
    // 138.
    const auto workspace = static_cast<int16_t>(dc * (1 << kCarriedBits));
    const I16x8 level =
        splat<int16_t>((workspace + halfOf(kCarriedBits + kGainBits)) >> (kCarriedBits + kGainBits));
    const U8x16 samples = toSamples(level, level);
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y) storeLow(rows[y] + column, samples);
}

// floor(x * factor / 256), wrapping.
I16x8 timesFactor(I16x8 x, int factor) {
    // The product is formed in 32 bits and shifted before its low half is kept. The shift rounds
    // down: -1 * 362 gives -362, and so -2.
    const auto product = weightedSum(x, static_cast<int16_t>(factor), x, 0);
    return evenLanes(as<int16_t>(product.low >> kAanFactorBits), as<int16_t>(product.high >> kAanFactorBits));
}

// One pass down the columns, then a transpose. Applying it twice covers columns and rows, and the
// second transpose puts the block upright again.
Rows fastFlowTransposed(const Rows& frequencies) {
    const Rows s = aanFlow(frequencies, timesFactor);
    I16x8 lines[] = {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
    transpose(lines);
    return std::to_array(lines);
}

}  // namespace

void idct_islow_neon(const void* multipliers, const Coef* block, SampleRows rows, uint32_t column) {
    const Rows r = dequantise(multipliers, block);
    // Clears the DC lane, so that `ac` gathers every coefficient but that one.
    const I16x8 firstRowAc = r[0] & make<int16_t>(0, -1, -1, -1, -1, -1, -1, -1);
    const I16x8 ac = (firstRowAc | r[1]) | (r[2] | r[3]) | ((r[4] | r[5]) | (r[6] | r[7]));
    if (allZero(ac)) return fillBlock(r[0][0], rows, column);
    // The upper 64 bits are lanes 4..7 of all rows together. If they are zero, so is the first
    // pass over those columns, since its rounding bias is shifted out; the empty samples passed
    // below stand for that result.
    const bool rightHalfIsZero = as<uint64_t>(ac)[1] == 0;
    if (rightHalfIsZero) return finishRows<8>(fourColumns<8, lowPairs>(r), {}, rows, column);
    accurate<8>(r, rows, column);
}

void idct_4x4_neon(const void* multipliers, const Coef* block, SampleRows rows, uint32_t column) {
    accurate<4>(dequantise(multipliers, block), rows, column);
}

void idct_2x2_neon(const void* multipliers, const Coef* block, SampleRows rows, uint32_t column) {
    accurate<2>(dequantise(multipliers, block), rows, column);
}

void idct_fast_neon(const void* multipliers, const Coef* block, SampleRows rows, uint32_t column) {
    const Rows results = fastFlowTransposed(fastFlowTransposed(dequantise(multipliers, block)));
    for (int y = 0; y < 8; y += 2) {
        // No half is added before this shift, so results round down: 31 gives 0 and -1 gives -1.
        const U8x16 samples = toSamples(results[y] >> kAanResultBits, results[y + 1] >> kAanResultBits);
        storeLow(rows[y] + column, samples);
        storeHigh(rows[y + 1] + column, samples);
    }
}

void idct_4x4_low_neon(const void* multipliers, const Coef* block, SampleRows rows, uint32_t column) {
    const Rows r = dequantise(multipliers, block);
    Samples<4> workspace =
        fourPointColumns({widen(r[0]).low, widen(r[1]).low, widen(r[2]).low, widen(r[3]).low});
    // Sign-extends the low 16 bits, so the second pass sees what a 16-bit workspace would hold:
    // 40000 becomes -25536.
    for (I32x4& row : workspace) row = (row << 16) >> 16;
    const Samples<4> columns = fourPointRows(workspace);
    for (int y = 0; y < 4; ++y) {
        // `columns` is indexed by sample first and row second. The cast wraps: 300 is written as
        // 44, not 255.
        for (int x = 0; x < 4; ++x) rows[y][column + x] = static_cast<uint8_t>(columns[x][y] + kLevelShift);
    }
}

void idct_2x2_low_neon(const void* multipliers, const Coef* block, SampleRows rows, uint32_t column) {
    const Rows r = dequantise(multipliers, block);
    const I16x8 workspace[] = {r[0] + r[1], r[0] - r[1]};
    for (int y = 0; y < 2; ++y) {
        // A 2-point transform has no weights, so only the gain of eight is removed. With DC 80 and
        // a first horizontal frequency of 16, the rest zero, the row is (84 + 16) >> 3 = 12 and
        // (84 - 16) >> 3 = 8, stored as 140 and 136.
        const int mean = workspace[y][0] + halfOf(kGainBits), slope = workspace[y][1];
        rows[y][column] = static_cast<uint8_t>(((mean + slope) >> kGainBits) + kLevelShift);
        rows[y][column + 1] = static_cast<uint8_t>(((mean - slope) >> kGainBits) + kLevelShift);
    }
}

}  // namespace korvo
