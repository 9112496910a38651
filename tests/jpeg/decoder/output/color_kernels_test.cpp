/*
 * Checks the NEON row converters and their scalar companions against plain arithmetic worked one
 * pixel at a time. For the YCbCr kernels, expectedRow() builds a row from the equations in
 * color_model.h, and checkTwoRows() runs a kernel over random samples in guarded buffers of
 * exactly the right size, then compares both output rows. The remaining tests cover the full range
 * of chroma pairs, the chroma upsampler, the table-driven luma converter and the inverted CMYK and
 * YCCK colours, mostly with expected values written out by hand or by formula.
 */
#include "jpeg/decoder/neon/color_kernels.h"

#include <gtest/gtest.h>

#include <numeric>

#include "color_model.h"
#include "jpeg/decoder/output/colorants.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"

namespace korvo::test {
namespace {

// The kernels for one byte order, which is spelt as appendPixel() reads it. `full` takes a chroma
// sample for each pixel, `halved` one for two pixels, and `pair` converts two luma rows over one
// halved chroma row. A null pointer makes the tests skip that shape.
struct Order {
    std::string_view bytes;
    RowKernel *full, *halved;
    RowPairKernel* pair;
};

// Expands to three initialisers, so their order must match `full`, `halved` and `pair` in Order.
#define KERNELS(name) \
    ycc_##name##_convert_neon, ycc_h2v1_##name##_convert_neon, ycc_h2v2_##name##_convert_neon
constexpr Order kOrders[] = {{"RGBA", KERNELS(rgba8888)},
                             {"BGRA", KERNELS(bgra8888)},
                             {"ARGB", KERNELS(argb8888)},
                             {"ABGR", KERNELS(abgr8888)},
                             {"RGB", KERNELS(rgb888)},
                             {"BGR", KERNELS(bgr888)},
                             {"565", ycc_rgb565_convert_neon, nullptr, nullptr}};

// Chroma is repeated, not interpolated: with a span of 2, pixels 0 and 1 both use chroma sample 0.
Bytes expectedRow(std::string_view order, ByteSpan y, ByteSpan cb, ByteSpan cr, size_t span) {
    Bytes row;
    for (size_t x = 0; x < y.size(); ++x)
        appendPixel(row, order, rgbOfYcbcr(y[x], cb[x / span], cr[x / span]));
    return row;
}

// Two rows over the same chroma, through `convert(lumaRows, cbRows, crRows, outputRows)`.
void checkTwoRows(std::string_view order, size_t width, size_t span, auto convert) {
    // Rounds up, since an odd last pixel still needs chroma: 49 pixels at a span of 2 read 25
    // samples.
    const size_t chromaWidth = ceilDiv(width, span);
    const GuardedBuffer upper(randomBytes(width, 1)), lower(randomBytes(width, 2));
    const GuardedBuffer cb(randomBytes(chromaWidth, 3)), cr(randomBytes(chromaWidth, 4));
    const Bytes expected[] = {expectedRow(order, upper, cb, cr, span),
                              expectedRow(order, lower, cb, cr, span)};
    const GuardedBuffer first(expected[0].size()), second(expected[1].size());

    // Row 0 is null in each input list, so a kernel that ignores its starting row fails at once.
    // Both chroma entries point to the same samples.
    uint8_t* const luma[] = {nullptr, upper.data(), lower.data()};
    uint8_t* const blue[] = {nullptr, cb.data(), cb.data()};
    uint8_t* const red[] = {nullptr, cr.data(), cr.data()};
    uint8_t* const out[] = {first.data(), second.data()};
    convert(luma, blue, red, out);
    EXPECT_TRUE(sameBytes(first, expected[0])) << order << ", width " << width << ", span " << span;
    EXPECT_TRUE(sameBytes(second, expected[1])) << order << ", width " << width << ", span " << span;
}

TEST(ColorKernels, WriteExactlyTheirRowsInEveryByteOrder) {
    for (const Order& order : kOrders) {
        // The widths include none at all, both sides of 16, and 49, which is three sixteens and
        // one over.
        for (const uint32_t width : {0, 1, 2, 15, 16, 17, 31, 32, 49}) {
            for (const size_t span : {1, 2}) {
                RowKernel* const kernel = span == 1 ? order.full : order.halved;
                if (kernel == nullptr) continue;
                checkTwoRows(order.bytes, width, span,
                             [&](SampleRows y, SampleRows cb, SampleRows cr, SampleRows out) {
                                 const SampleRows components[] = {y, cb, cr};
                                 kernel(width, components, 1, out, 2);
                             });
            }
            if (order.pair == nullptr) continue;
            checkTwoRows(order.bytes, width, 2,
                         [&](SampleRows y, SampleRows cb, SampleRows cr, SampleRows out) {
                             // This kernel takes no starting row, so the lists are advanced to row
                             // 1 beforehand; the fourth entry is the second luma row.
                             const SampleRows components[] = {y + 1, cb + 1, cr + 1, y + 2};
                             order.pair(width, components, out);
                         });
        }
    }
}

TEST(ColorKernels, MatchTheEquationsForEveryPairOfChromaSamples) {
    constexpr uint32_t kPairs = 256 * 256;
    Bytes y = randomBytes(kPairs), cb, cr, out(4 * kPairs);
    // Pair 513, for example, is Cb 1 with Cr 2.
    for (uint32_t pair = 0; pair < kPairs; ++pair) {
        cb.push_back(pair % 256);
        cr.push_back(pair / 256);
    }
    // One array serves as four lists of a single row each, so reading a second luma row would pick
    // up Cb.
    uint8_t* const rows[] = {y.data(), cb.data(), cr.data(), out.data()};
    const SampleRows components[] = {rows, rows + 1, rows + 2};
    ycc_rgba8888_convert_neon(kPairs, components, 0, rows + 3, 0);  // a count of 0 still converts one row
    EXPECT_TRUE(sameBytes(out, expectedRow("RGBA", y, cb, cr, 1)));
}

TEST(ColorKernels, TriangleFilterDoublesARow) {
    for (const uint32_t width : {1, 2, 8, 9, 10, 33}) {
        const GuardedBuffer in(randomBytes(width)), out(2 * width);
        // The end samples are copied, and each gap between neighbours yields two outputs weighted
        // 3 to 1. The rounding terms differ: 10 and 20 give 12.5 and 17.5, which become 13 and 17.
        Bytes expected = {in[0]};
        for (uint32_t x = 0; x + 1 < width; ++x) {
            expected.push_back((3 * in[x] + in[x + 1] + 2) / 4);
            expected.push_back((3 * in[x + 1] + in[x] + 1) / 4);
        }
        expected.push_back(in[width - 1]);

        uint8_t* const rows[] = {in.data(), out.data()};
        const SampleRows output = rows + 1;
        h2v1_fancy_upsample_neon(1, width, rows, &output);
        EXPECT_TRUE(sameBytes(out, expected)) << width;
    }
}

TEST(ColorKernels, TheInternalConverterWritesLumaThroughItsTable) {
    Bytes inverted(256), luma = {0, 55}, out(8);
    // Filling from the back makes entry v equal 255 - v, so luma 55 becomes 200.
    std::iota(inverted.rbegin(), inverted.rend(), 0);
    uint8_t* const rows[] = {nullptr, luma.data(), out.data()};
    // Null chroma lists show that this converter works from luma alone.
    const SampleRows components[] = {rows, nullptr, nullptr};
    ycc_rgb_convert_internal(2, inverted.data(), components, 1, rows + 2, 1);
    EXPECT_EQ(out, (Bytes{255, 255, 255, 255, 200, 200, 200, 255}));
}

TEST(Colorants, AreInvertedAndRoundDown) {
    EXPECT_EQ(cmykToRgb(255, 254, 0, 255), (Triple{255, 254, 0}));
    // 254 * 254 / 255 is just over 253 and 1 * 254 / 255 just under 1, so they give 253 and 0.
    EXPECT_EQ(cmykToRgb(255, 254, 1, 254), (Triple{254, 253, 0}));
    EXPECT_EQ(ycckToRgb(0, 128, 128, 255), (Triple{253, 254, 253}));
    EXPECT_EQ(ycckToRgb(255, 128, 128, 255), (Triple{0, 0, 0}));
    EXPECT_EQ(ycckToRgb(100, 60, 200, 128), (Triple{26, 91, 127}));
}

}  // namespace
}  // namespace korvo::test
