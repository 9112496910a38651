/*
 * Turns lists of sample rows into packed pixels through kernels that macros stamp out, one for
 * each byte order and chroma layout. Single-row kernels go through convertRows, which hands each
 * row to packYccRow; the row-pair kernels call packYccRows directly, so that two luma rows share
 * one row of chroma. The upsampler and the gray conversion stand apart and have loops of their
 * own. No state is kept between calls.
 */
#include "jpeg/decoder/neon/color_kernels.h"

#include "jpeg/decoder/neon/packed_rows.h"

namespace korvo {
namespace {

using namespace packing;

template <class Packing, size_t Span>
void convertRows(uint32_t width, ComponentRows in, uint32_t firstRow, SampleRows out, int32_t rowCount) {
    // A count of zero or less still converts one row. The same row index serves luma and chroma,
    // so chroma must have as many rows as luma; output rows count from 0, not from `firstRow`.
    for (int32_t i = 0; i < std::max(rowCount, 1); ++i) {
        const uint32_t row = firstRow + i;
        packYccRow<Packing, Span>(in[0][row], in[1][row], in[2][row], out[i], width);
    }
}

// The two samples that lie between input samples a and b. Their roundings alternate, to leave no bias.
template <class Value>
std::array<Value, 2> between(Value a, Value b, Value one) {
    // Weights are 3:1 towards the nearer sample. Exact halves go up in the first and down in the
    // second: a = 0, b = 2 gives (2 + 2) >> 2 = 1 for 0.5 and (6 + 1) >> 2 = 1 for 1.5.
    return {(a + a + a + b + one + one) >> 2, (b + b + b + a + one) >> 2};
}

void doubleRow(const uint8_t* in, uint8_t* out, size_t width) {
    using namespace simd;
    constexpr size_t kStep = U16x8::kLanes;
    // The two end samples have a neighbour on one side only and are copied. With two samples for
    // each gap between inputs, that makes 1 + 2 * (width - 1) + 1 = 2 * width.
    out[0] = in[0];
    size_t x = 0;
    // The comparison is strict because the second load starts one sample later and reads up to
    // in[x + 8], which must still lie in the row.
    for (; x + kStep < width; x += kStep) {
        const auto [first, second] =
            between(widen(loadLow(in + x)).low, widen(loadLow(in + x + 1)).low, splat<uint16_t>(1));
        // The first sample of each pair takes the low byte of its lane, which is stored first, so
        // the pairs land in order.
        store(out + 2 * x + 1, as<uint8_t>(first | (second << 8)));
    }
    for (; x + 1 < width; ++x) std::ranges::copy(between<int>(in[x], in[x + 1], 1), out + 2 * x + 1);
    out[2 * width - 1] = in[width - 1];
}

}  // namespace

#define KORVO_DEFINE_ROW_KERNEL(name, Packing, span)                                                   \
    void name(uint32_t width, ComponentRows in, uint32_t firstRow, SampleRows out, int32_t rowCount) { \
        convertRows<Packing, span>(width, in, firstRow, out, rowCount);                                \
    }

#define KORVO_DEFINE_ROW_PAIR_KERNEL(name, Packing)                                            \
    void name(uint32_t width, ComponentRows in, SampleRows out) {                              \
        packYccRows<Packing, 2, 2>({*in[0], *in[3]}, *in[1], *in[2], {out[0], out[1]}, width); \
    }

KORVO_DEFINE_ROW_KERNEL(ycc_rgba8888_convert_neon, Rgba8888, 1)
KORVO_DEFINE_ROW_KERNEL(ycc_bgra8888_convert_neon, Bgra8888, 1)
KORVO_DEFINE_ROW_KERNEL(ycc_argb8888_convert_neon, Argb8888, 1)
KORVO_DEFINE_ROW_KERNEL(ycc_abgr8888_convert_neon, Abgr8888, 1)
KORVO_DEFINE_ROW_KERNEL(ycc_rgb888_convert_neon, Rgb888, 1)
KORVO_DEFINE_ROW_KERNEL(ycc_bgr888_convert_neon, Bgr888, 1)
KORVO_DEFINE_ROW_KERNEL(ycc_rgb565_convert_neon, Rgb565, 1)

KORVO_DEFINE_ROW_KERNEL(ycc_h2v1_rgba8888_convert_neon, Rgba8888, 2)
KORVO_DEFINE_ROW_KERNEL(ycc_h2v1_bgra8888_convert_neon, Bgra8888, 2)
KORVO_DEFINE_ROW_KERNEL(ycc_h2v1_argb8888_convert_neon, Argb8888, 2)
KORVO_DEFINE_ROW_KERNEL(ycc_h2v1_abgr8888_convert_neon, Abgr8888, 2)
KORVO_DEFINE_ROW_KERNEL(ycc_h2v1_rgb888_convert_neon, Rgb888, 2)
KORVO_DEFINE_ROW_KERNEL(ycc_h2v1_bgr888_convert_neon, Bgr888, 2)

KORVO_DEFINE_ROW_PAIR_KERNEL(ycc_h2v2_rgba8888_convert_neon, Rgba8888)
KORVO_DEFINE_ROW_PAIR_KERNEL(ycc_h2v2_bgra8888_convert_neon, Bgra8888)
KORVO_DEFINE_ROW_PAIR_KERNEL(ycc_h2v2_argb8888_convert_neon, Argb8888)
KORVO_DEFINE_ROW_PAIR_KERNEL(ycc_h2v2_abgr8888_convert_neon, Abgr8888)
KORVO_DEFINE_ROW_PAIR_KERNEL(ycc_h2v2_rgb888_convert_neon, Rgb888)
KORVO_DEFINE_ROW_PAIR_KERNEL(ycc_h2v2_bgr888_convert_neon, Bgr888)

void h2v1_fancy_upsample_neon(int32_t rowCount, uint32_t width, SampleRows inputRows,
                              ComponentRows outputRows) {
    // An empty row has no end samples to copy: doubleRow would read in[0] and index its output
    // with 2 * 0 - 1.
    if (width == 0) return;
    for (int32_t row = 0; row < rowCount; ++row) doubleRow(inputRows[row], (*outputRows)[row], width);
}

void ycc_rgb_convert_internal(uint32_t width, const uint8_t* table, ComponentRows components,
                              uint32_t firstRow, SampleRows outputRows, int32_t rowCount) {
    // Unlike in convertRows, a count of zero writes nothing. Only the luma list is read.
    for (int32_t row = 0; row < rowCount; ++row) {
        for (size_t x = 0; x < width; ++x) {
            const uint8_t gray = table[components[0][firstRow + row][x]];
            Rgba8888::store(outputRows[row] + Rgba8888::kBytes * x, gray, gray, gray);
        }
    }
}

}  // namespace korvo
