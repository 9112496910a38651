/*
 * Runs inverse DCTs in two passes: spreadColumns dequantises and transforms coefficient columns
 * into a Grid, then the grid rows that are needed go through a second transform and the limit
 * table. The corner template serves members that differ in output size, coefficient corner and
 * one-dimensional flow, while other reduced sizes average or pick samples of the 8-point result. A
 * few members hand over to vector kernels instead. Only the dithered member keeps state between
 * calls, in two atomics.
 */
#include "jpeg/decoder/idct/aan_idct.h"

#include <array>
#include <atomic>
#include <bit>

#include "jpeg/decoder/idct/wrapping.h"
#include "jpeg/decoder/neon/aan_flow.h"
#include "jpeg/decoder/neon/idct_kernels.h"

namespace korvo {
namespace {

using namespace idct;

using Line = std::array<Wrapping, 8>;
using Grid = std::array<Line, 8>;
using Spread = Line (*)(const Line& frequencies);

constexpr auto kTimes = [](Wrapping x, int factor) { return (x * factor) >> kAanFactorBits; };

Line fastFlow(const Line& f) { return aanFlow(f, kTimes); }

// Cosines relative to the first sample's, in 1/256.
constexpr std::array<int, 4> kFirstHarmonic = {256, 217, 145, 51};
constexpr int kSecondHarmonic = 106;

// Frequencies 0..2 along eight samples, as a sum of fixed patterns.
Line patternOf8(const Line& f) {
    // Over samples 0 to 3, frequency 2 runs 1, 0.414, -0.414, -1 relative to its first value, and
    // 106 / 256 is 0.414. Samples 4 to 7 mirror it.
    const Wrapping inner = kTimes(f[2], kSecondHarmonic);
    const std::array<Wrapping, 4> even = {f[0] + f[2], f[0] + inner, f[0] - inner, f[0] - f[2]};
    Line samples;
    for (int i = 0; i < 4; ++i) {
        // The first factor, 256 / 256, is one and needs no multiplication. Frequency 1 changes
        // sign across the middle, hence the subtraction for sample 7 - i.
        const Wrapping odd = i == 0 ? f[1] : kTimes(f[1], kFirstHarmonic[i]);
        samples[i] = even[i] + odd;
        samples[7 - i] = even[i] - odd;
    }
    return samples;
}

// Frequencies 0..2 along four samples.
Line patternOf4(const Line& f) {
    const Wrapping inner = kTimes(f[1], kSecondHarmonic);
    // Elements 4 to 7 stay zero; corner does not read them at the sizes that use this pattern.
    return {f[0] + f[2] + f[1], f[0] - f[2] + inner, f[0] - f[2] - inner, f[0] + f[2] - f[1]};
}

// The first `count` frequencies of one column, with two fractional bits.
Line dequantiseColumn(const void* multipliers, const Coef* block, int column, int count) {
    // Twelve fractional bits less ten leaves two: a coefficient of 3 times 65536 (16.0) is 196608,
    // and the shift gives 192, which is 48 in quarters.
    constexpr int kDroppedBits = 10;
    const auto* table = static_cast<const int32_t*>(multipliers);
    Line f{};
    for (int row = 0; row < count; ++row) {
        const int k = 8 * row + column;
        f[row] = (Wrapping(block[k]) * table[k]) >> kDroppedBits;
    }
    return f;
}

void setColumn(Grid& grid, int column, const Line& values) {
    for (int row = 0; row < 8; ++row) grid[row][column] = values[row];
}

// The first pass: each row of the result holds the horizontal frequencies of one row of samples.
template <int Columns, int Rows, Spread spread>
Grid spreadColumns(const void* multipliers, const Coef* block) {
    // Columns that are not transformed stay zero, so the second pass sees no horizontal frequency
    // there.
    Grid grid{};
    for (int column = 0; column < Columns; ++column) {
        setColumn(grid, column, spread(dequantiseColumn(multipliers, block, column, Rows)));
    }
    return grid;
}

uint8_t sampleOf(const uint8_t* limit, Wrapping value) {
    return limitSample(limit, (value >> kAanResultBits).value());
}

// Clamps each sample before averaging: results that stand for 300 and 200 give (255 + 200) >> 1 =
// 227, not 250.
uint8_t meanOf(const uint8_t* limit, Wrapping a, Wrapping b) {
    return static_cast<uint8_t>((sampleOf(limit, a) + sampleOf(limit, b)) >> 1);
}

// Size x Size samples from the top-left Columns x Rows coefficients.
template <int Size, int Columns, int Rows, Spread spread>
void corner(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
            uint32_t column) {
    const Grid grid = spreadColumns<Columns, Rows, spread>(multipliers, block);
    for (int y = 0; y < Size; ++y) {
        const Line samples = spread(grid[y]);
        for (int x = 0; x < Size; ++x) rows[y][column + x] = sampleOf(limit, samples[x]);
    }
}

// `Height` rows of two samples, from sample rows 1 and 5 of the 2 x 2 lowest frequencies.
template <int Height>
void quarter(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
             uint32_t column) {
    const Grid grid = spreadColumns<2, 2, fastFlow>(multipliers, block);
    for (int y = 0; y < Height; ++y) {
        // Across, samples 1 and 3 stand for the left half of the block, 5 and 7 for the right.
        const Line samples = fastFlow(grid[4 * y + 1]);
        rows[y][column] = meanOf(limit, samples[1], samples[3]);
        rows[y][column + 1] = meanOf(limit, samples[5], samples[7]);
    }
}

constexpr int kDitherSide = 16;

// The 16 x 16 ordered dither of Bayer, centred on zero, in 1/32 of a sample.
constexpr auto ditherMatrix = [] {
    constexpr int kOrder[2][2] = {{0, 3}, {2, 1}};
    constexpr int kAmplitude = 273;  // in 1/512: takes the ranks to -135..135
    std::array<std::array<int32_t, kDitherSide>, kDitherSide> matrix{};
    for (int y = 0; y < kDitherSide; ++y) {
        for (int x = 0; x < kDitherSide; ++x) {
            int rank = 0;
            // The lowest coordinate bit is taken first and so weighs most, which sets neighbours
            // far apart. Row 0, column 1 starts with 3 and ends at rank 192, giving (255 - 384) *
            // 273 / 512 = -68, while column 0 has rank 0 and gives 135.
            for (int bit = 0; bit < 4; ++bit) rank = 4 * rank + kOrder[(y >> bit) & 1][(x >> bit) & 1];
            matrix[y][x] = (255 - 2 * rank) * kAmplitude / 512;
        }
    }
    return matrix;
}();

// Each is 0 or 8 between blocks. Concurrent callers only shift each other's dither positions.
std::atomic<int> ditherRow;
std::atomic<int> ditherColumn;

}  // namespace

void DRAVJ_DoIdctDither(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
                        uint32_t column) {
    // fetch_xor returns the old value, so top and left are 0 or 8 and the indices below end at 15.
    // A lone caller alternates between two diagonal quarters of the matrix. Relaxed order is
    // enough, as no other data depends on these counters.
    const int top = ditherRow.fetch_xor(8, std::memory_order_relaxed);
    const int left = ditherColumn.fetch_xor(8, std::memory_order_relaxed);
    const Grid grid = spreadColumns<8, 8, fastFlow>(multipliers, block);
    for (int y = 0; y < 8; ++y) {
        const Line samples = fastFlow(grid[y]);
        for (int x = 0; x < 8; ++x) {
            // The dither goes in before the result shift, while the value still has its fraction.
            rows[y][column + x] = sampleOf(limit, samples[x] + ditherMatrix[top + y][left + x]);
        }
    }
}

void DRAVJ_DoIdct_2to1(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
                       uint32_t column) {
    const Grid grid = spreadColumns<4, 4, fastFlow>(multipliers, block);
    for (size_t y = 0; y < 4; ++y) {
        // Vertically, every second row is taken as it is; only horizontal neighbours are averaged.
        const Line samples = fastFlow(grid[2 * y]);
        for (size_t x = 0; x < 4; ++x) {
            rows[y][column + x] = meanOf(limit, samples[2 * x], samples[2 * x + 1]);
        }
    }
}

void DRAVJ_DoIdct_8to3(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
                       uint32_t column) {
    Grid grid{};
    for (int x = 0; x < 3; ++x) {
        // Frequency 3 counts only beside a lower one.
        const bool flat = block[8 + x] == 0 && block[16 + x] == 0;
        setColumn(grid, x, fastFlow(dequantiseColumn(multipliers, block, x, flat ? 1 : 4)));
    }
    for (const int sampleRow : {0, 4, 6}) {
        const Line& f = grid[sampleRow];
        const Line samples = fastFlow({f[0], f[1], f[2]});
        uint8_t* out = *rows++ + column;
        out[0] = meanOf(limit, samples[0], samples[1]);
        // Frequency 1 has opposite signs at those two samples and cancels out.
        out[1] = sampleOf(limit, f[0] - f[2]);  // midway between samples 3 and 4
        out[2] = meanOf(limit, samples[6], samples[7]);
    }
}

// The arguments are output size, columns, rows and flow. The patterns read frequencies 0 to 2
// alone, so a corner of four or more needs fastFlow.
KORVO_DEFINE_IDCT(DRAVJ_DoIdct, corner<8, 8, 8, fastFlow>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct1By1, corner<8, 1, 1, patternOf8>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct1By2, corner<8, 1, 2, patternOf8>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct2By1, corner<8, 2, 1, patternOf8>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct2By2, corner<8, 2, 2, patternOf8>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct2By2All, corner<8, 2, 2, patternOf8>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct3By3, corner<8, 3, 3, patternOf8>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct4By4, corner<8, 4, 4, fastFlow>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct5By5, corner<8, 5, 5, fastFlow>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct6By6, corner<8, 6, 6, fastFlow>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct7By7, corner<8, 7, 7, fastFlow>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct8By8, withoutLimit<idct_fast_neon>)

KORVO_DEFINE_IDCT(DRAVJ_DoIdct1x1For4x4, corner<4, 1, 1, patternOf4>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct1x2For4x4, corner<4, 1, 2, patternOf4>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct2x1For4x4, corner<4, 2, 1, patternOf4>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct2x2For4x4, corner<4, 2, 2, patternOf4>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct2x2AllFor4x4, corner<4, 2, 2, patternOf4>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct3x3For4x4, corner<4, 3, 3, patternOf4>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct4x4For4x4, withoutLimit<idct_4x4_neon>)

KORVO_DEFINE_IDCT(DRAVJ_DoIdct_4to1, withoutLimit<idct_2x2_neon>)
KORVO_DEFINE_IDCT(DRAVJ_DoProgIdct_4to1, quarter<2>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_4to1_CBCR, quarter<1>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_8to1, corner<1, 1, 1, patternOf4>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct1x1, corner<1, 1, 1, patternOf4>)

int32_t DRAVJ_LOGN(int32_t n) {
    // Negating as unsigned keeps INT32_MIN defined: it becomes 2^31, and the answer is 31. For -5
    // the magnitude 5 is three bits wide, which gives 2.
    const auto bits = static_cast<uint32_t>(n);
    return static_cast<int32_t>(std::bit_width(n < 0 ? 0 - bits : bits)) - 1;
}

}  // namespace korvo
