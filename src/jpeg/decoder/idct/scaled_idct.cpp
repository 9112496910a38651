// The members with at least four samples on their shorter side, and the averaging ones. Their arithmetic is
// 32 bits wide throughout, and they clamp through the range-limit table.
#include "jpeg/decoder/idct/idct.h"
#include "jpeg/decoder/neon/four_point.h"

namespace korvo {
namespace {

using namespace idct;
using simd::I32x4;

// The dequantised coefficients of a block, four columns at a time.
template <class Multiplier>
class Block {
public:
    // Keeps only the pointers, so both arrays must outlive this object. Multiplier must match the
    // table behind the void pointer, which nothing checks.
    Block(const void* multipliers, const Coef* block)
        : multipliers_(static_cast<const Multiplier*>(multipliers)), coefficients_(block) {}

    KORVO_INLINE I32x4 at(int row, int firstColumn) const {
        const int k = 8 * row + firstColumn;
        return four(coefficients_ + k) * four(multipliers_ + k);
    }

    template <int Size>
    KORVO_INLINE Samples<Size> eightPointColumns(int first) const {
        // Each pair joins rows four apart, 0 with 4 up to 3 with 7, which is the order that
        // downColumns is given. All eight rows count, even when Size is smaller.
        const auto pair = [&](int row) { return WidePairs{at(row, first), at(row + 4, first)}; };
        Samples<Size> rows = downColumns<Size, WidePairs>({pair(0), pair(1), pair(2), pair(3)});
#pragma GCC unroll 8
        for (I32x4& row : rows) row = row >> kColumnShift<Size>;
        return rows;
    }

    KORVO_INLINE Samples<4> lowestFourRows(int first) const {
        return fourPointColumns({at(0, first), at(1, first), at(2, first), at(3, first)});
    }

private:
    // Both overloads end in 32-bit lanes, so the product in at() is formed at 32 bits for either
    // kind of multiplier.
    KORVO_INLINE static I32x4 four(const int16_t* values) { return simd::widen(simd::loadLow(values)).low; }
    KORVO_INLINE static I32x4 four(const int32_t* values) { return simd::load(values); }

    const Multiplier* multipliers_;
    const int16_t* coefficients_;
};

// The second pass over up to four rows, given as their columns 0..3 and 4..7.
template <int Size, size_t Height>
KORVO_INLINE Samples<Size> eightPointRows(const Samples<Height>& left, const Samples<Height>& right) {
    // With Height 2 the indices 2 and 3 wrap to 0 and 1, which fills the four-lane transpose
    // without reading past the array. The repeated rows end up in lanes 2 and 3, which
    // storeColumns<2> does not store.
    I32x4 low[] = {left[0], left[1], left[2 % Height], left[3 % Height]};
    I32x4 high[] = {right[0], right[1], right[2 % Height], right[3 % Height]};
    simd::transpose(low);
    simd::transpose(high);
    // After the transposes low[i] holds column i and high[i] column i + 4, so the pairs are again
    // four apart, as in the first pass.
    return alongRows<Size, WidePairs>(
        {{low[0], high[0]}, {low[1], high[1]}, {low[2], high[2]}, {low[3], high[3]}});
}

// Each vector is one column of samples and its lanes are the rows, so Height can be at most 4.
template <int Height, size_t Width>
KORVO_INLINE void storeColumns(const uint8_t* limit, const Samples<Width>& columns, SampleRows rows,
                               uint32_t column) {
#pragma GCC unroll 4
    for (int y = 0; y < Height; ++y) {
        uint8_t* const out = rows[y] + column;
#pragma GCC unroll 8
        for (size_t x = 0; x < Width; ++x) out[x] = limitSample(limit, columns[x][y]);
    }
}

template <int Size>
void averaged(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
              uint32_t column) {
    // The first pass reduces the height to Size rows for columns 0 to 3 and 4 to 7 apart; the
    // second joins the halves and reduces the width.
    const Block<int32_t> in(multipliers, block);
    storeColumns<Size>(limit,
                       eightPointRows<Size>(in.eightPointColumns<Size>(0), in.eightPointColumns<Size>(4)),
                       rows, column);
}

}  // namespace

KORVO_DEFINE_IDCT(DRAVJ_DoIdct_4x4_t, averaged<4>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_2x2_t, averaged<2>)

void DRAVJ_DoIdct_4x4(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
                      uint32_t column) {
    const Block<int32_t> in(multipliers, block);
    storeColumns<4>(limit, fourPointRows(in.lowestFourRows(0)), rows, column);
}

void DRAVJ_DoIdct_8x4(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
                      uint32_t column) {
    // Four frequencies down but eight across: both halves go through the four-point column pass,
    // then the eight-point row pass joins them.
    const Block<int16_t> in(multipliers, block);
    storeColumns<4>(limit, eightPointRows<8>(in.lowestFourRows(0), in.lowestFourRows(4)), rows, column);
}

void DRAVJ_DoIdct_4x8(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
                      uint32_t column) {
    // Eight rows of four columns. The row pass takes four rows at a time, so the lower half is
    // stored separately, from rows + 4.
    const Samples<8> w = Block<int16_t>(multipliers, block).eightPointColumns<8>(0);
    storeColumns<4>(limit, fourPointRows({w[0], w[1], w[2], w[3]}), rows, column);
    storeColumns<4>(limit, fourPointRows({w[4], w[5], w[6], w[7]}), rows + 4, column);
}

}  // namespace korvo
