/*
 * Converts rows of RGB, YUYV or paired samples into separate component rows, and halves sample
 * planes, sixteen pixels at a time. The public functions give forEachBlock() a kernel for one
 * block and a cursor for each row, and it walks the width. Colour conversions all go through
 * weigh(), with 16-bit rounding constants for four-byte pixels and 12-bit truncating ones for
 * RGB565 and RGB888. In 4:2:0, two rows of pixels make two rows of Y and one each of Cb and Cr,
 * while the full-resolution converters keep a chroma sample for every pixel.
 */
#include "jpeg/encoder/neon/row_kernels.h"

#include "imaging/blocks.h"
#include "imaging/rgb565.h"
#include "simd/simd.h"

namespace korvo::encoder {
namespace {

using namespace simd;
using imaging::forEachBlock;
using imaging::perPixel;
using imaging::perTwoPixels;

// A weighted sum of R, G and B in fixed point. Since the luma weights add up to one and the chroma weights to
// nothing, each is a sum over G - R and G - B alone, to which luma adds G.
struct Weights {
    // These are the weights of R and B with their signs turned, since the differences run from G.
    int16_t greenMinusRed;
    int16_t greenMinusBlue;
    int32_t bias;
};

struct Conversion {
    // Fraction bits of the weights and biases, and so the final shift.
    int bits;
    Weights y, cb, cr;
};

// The JFIF equations, at two precisions.
constexpr int32_t kRoundedCentre = (128 << 16) + (1 << 15) - 1;
constexpr Conversion kRounding = {
    16, {-19595, -7471, 1 << 15}, {11059, -32768, kRoundedCentre}, {-32768, 5329, kRoundedCentre}};
// The biases add no half here, so the shift rounds down.
constexpr Conversion kTruncating = {12, {-1225, -467, 0}, {691, -2048, 128 << 12}, {-2048, 333, 128 << 12}};

// Eight pixels.
struct Rgb {
    U16x8 r, g, b;
};

template <int Bits>
KORVO_INLINE I16x8 weigh(const Rgb& rgb, Weights weights) {
    // The unsigned differences may wrap, and the cast makes them right again: 10 - 20 becomes
    // 65526, which reads as -10. The products need 32 bits, hence two halves.
    const auto [low, high] = weightedSum(as<int16_t>(rgb.g - rgb.r), weights.greenMinusRed,
                                         as<int16_t>(rgb.g - rgb.b), weights.greenMinusBlue);
    const I32x4 bias = splat<int32_t>(weights.bias);
    return narrowToI16((low + bias) >> Bits, (high + bias) >> Bits);
}

// Sixteen pixels.
struct RgbGroup {
    Rgb low, high;

    KORVO_INLINE RgbGroup(U8x16 r, U8x16 g, U8x16 b)
        : low{widen(r).low, widen(g).low, widen(b).low}, high{widen(r).high, widen(g).high, widen(b).high} {}

    template <const Conversion& conversion>
    KORVO_INLINE U8x16 luma() const {
        // G is added after the shift, as a whole number. Pure red has G - R = -255, and (255 *
        // 19595 + 32768) >> 16 = 76. A grey pixel has no differences, so Y is exactly G.
        return narrowToU8(as<int16_t>(low.g) + weigh<conversion.bits>(low, conversion.y),
                          as<int16_t>(high.g) + weigh<conversion.bits>(high, conversion.y));
    }

    KORVO_INLINE U8x16 roundedChroma(Weights weights) const {
        return narrowToU8(weigh<kRounding.bits>(low, weights), weigh<kRounding.bits>(high, weights));
    }
};

// The 4:2:0 samples of two rows of sixteen pixels.
struct Samples420 {
    U8x16 top, bottom;
    // Still 16 bits wide, so that convertRowPair() can narrow both into one vector.
    I16x8 cb, cr;
};

// Luma comes from all 32 pixels, chroma from `colour`, which holds one colour for each 2 x 2
// square.
KORVO_INLINE Samples420 truncatedSamples(const Channels<3>& top, const Channels<3>& bottom,
                                         const Rgb& colour) {
    return {RgbGroup(top[0], top[1], top[2]).luma<kTruncating>(),
            RgbGroup(bottom[0], bottom[1], bottom[2]).luma<kTruncating>(),
            weigh<kTruncating.bits>(colour, kTruncating.cb), weigh<kTruncating.bits>(colour, kTruncating.cr)};
}

// Adds neighbours within each row and then the two rows; at most 4 * 255 = 1020, so 16 bits
// suffice.
KORVO_INLINE U16x8 sumOfFour(U8x16 top, U8x16 bottom) { return addPairs(top) + addPairs(bottom); }

// Halves round down and up in turn, so that a flat area keeps its mean.
KORVO_INLINE I16x8 meanOfFour(U8x16 top, U8x16 bottom) {
    // The lanes add 1 and 2 by turns: a sum of 10, whose mean is 2.5, gives 11 >> 2 = 2 in one
    // lane and 12 >> 2 = 3 in the next.
    return as<int16_t>((sumOfFour(top, bottom) + make<uint16_t>(1, 2, 1, 2, 1, 2, 1, 2)) >> 2);
}

// Each channel becomes the middle of the range that its bits stand for.
KORVO_INLINE Channels<3> expandRgb565(const uint8_t* pixels) {
    const auto [low, high] = loadInterleaved2(pixels);
    const auto [red, green, blue] = imaging::unpackRgb565(low, high);
    // Five-bit fields leave three low bits free and green leaves two, so the highest one is set:
    // red 0 becomes 4, the middle of 0 to 7.
    return {red | splat<uint8_t>(4), green | splat<uint8_t>(2), blue | splat<uint8_t>(4)};
}

// Sixteen samples of each component.
struct YccGroup {
    U8x16 y, cb, cr;
};

template <int RedByte>
KORVO_INLINE YccGroup convertFourByteGroup(const uint8_t* pixels) {
    const Channels<4> channels = loadInterleaved4(pixels);
    // RedByte is 0 or 2, which puts blue at 2 - RedByte. The fourth byte is ignored.
    const RgbGroup rgb(channels[RedByte], channels[1], channels[2 - RedByte]);
    return {rgb.luma<kRounding>(), rgb.roundedChroma(kRounding.cb), rgb.roundedChroma(kRounding.cr)};
}

// `convert(topPixels, bottomPixels)` gives the samples of one block.
template <size_t PixelBytes, class Convert>
void convertRowPair(const RowPair& rows, Convert convert) {
    const auto kernel = [convert](const uint8_t* topPixels, const uint8_t* bottomPixels, uint8_t* top,
                                  uint8_t* bottom, uint8_t* cb, uint8_t* cr) {
        const Samples420 samples = convert(topPixels, bottomPixels);
        // Cb fills the low half and Cr the high half, which the two half stores below rely on.
        const U8x16 chroma = narrowToU8(samples.cb, samples.cr);
        store(top, samples.top);
        store(bottom, samples.bottom);
        storeLow(cb, chroma);
        storeHigh(cr, chroma);
    };
    // The cursors must stand in the order of the kernel's parameters. The chroma ones move one
    // byte for two pixels, thus eight for a block.
    forEachBlock(rows.width, kernel, perPixel<PixelBytes>(rows.pixels[0]),
                 perPixel<PixelBytes>(rows.pixels[1]), perPixel<1>(rows.y[0]), perPixel<1>(rows.y[1]),
                 perTwoPixels<1>(rows.cb), perTwoPixels<1>(rows.cr));
}

template <int RedByte>
void convertFourBytePixels(const RowPair& rows) {
    convertRowPair<4>(rows, [](const uint8_t* topPixels, const uint8_t* bottomPixels) {
        const YccGroup top = convertFourByteGroup<RedByte>(topPixels);
        const YccGroup bottom = convertFourByteGroup<RedByte>(bottomPixels);
        // Chroma is computed for every pixel first and averaged afterwards.
        return Samples420{top.y, bottom.y, meanOfFour(top.cb, bottom.cb), meanOfFour(top.cr, bottom.cr)};
    });
}

template <int RedByte>
void convertAtFullResolution(int width, const uint8_t* const* input, uint8_t* const* const* output,
                             int firstRow, int rowCount) {
    const auto kernel = [](const uint8_t* pixels, uint8_t* y, uint8_t* cb, uint8_t* cr) {
        const YccGroup group = convertFourByteGroup<RedByte>(pixels);
        store(y, group.y);
        store(cb, group.cb);
        store(cr, group.cr);
    };
    for (int row = 0; row < rowCount; ++row) {
        // Input rows count from 0 but output rows from `firstRow`: with 2, input[1] goes to row 3
        // of each component.
        const auto samples = [&](int component) { return perPixel<1>(output[component][firstRow + row]); };
        forEachBlock(width, kernel, perPixel<4>(input[row]), samples(0), samples(1), samples(2));
    }
}

}  // namespace

void convertRgb565(const RowPair& rows) {
    convertRowPair<2>(rows, [](const uint8_t* topPixels, const uint8_t* bottomPixels) {
        const Channels<3> top = expandRgb565(topPixels);
        const Channels<3> bottom = expandRgb565(bottomPixels);
        // Rounds down in every lane, unlike meanOfFour(): a sum of 10 gives 2.
        const auto mean = [&](int channel) { return sumOfFour(top[channel], bottom[channel]) >> 2; };
        return truncatedSamples(top, bottom, {mean(0), mean(1), mean(2)});
    });
}

void convertRgb888(const RowPair& rows) {
    convertRowPair<3>(rows, [](const uint8_t* topPixels, const uint8_t* bottomPixels) {
        const Channels<3> top = loadInterleaved3(topPixels);
        // The even lanes are the left pixels of each pair. The bottom row adds nothing to chroma.
        const auto left = [&](int channel) { return imaging::EvenOdd::split(top[channel]).even; };
        return truncatedSamples(top, loadInterleaved3(bottomPixels), {left(0), left(1), left(2)});
    });
}

void convertRgba(const RowPair& rows) { convertFourBytePixels<0>(rows); }
void convertBgra(const RowPair& rows) { convertFourBytePixels<2>(rows); }

void splitYuyv(const uint8_t* groups, int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    const auto kernel = [](const uint8_t* pixels, uint8_t* toY, uint8_t* toCb, uint8_t* toCr) {
        // Bytes run Y, Cb, Y, Cr, so the second channel still alternates between Cb and Cr and has
        // to be split once more.
        const auto [luma, chroma] = loadInterleaved2(pixels);
        store(toY, luma);
        storeLow(toCb, evenLanes(chroma, chroma));
        storeLow(toCr, oddLanes(chroma, chroma));
    };
    forEachBlock(width, kernel, perTwoPixels<4>(groups), perPixel<1>(y), perTwoPixels<1>(cb),
                 perTwoPixels<1>(cr));
}

// `count` is in pairs, so the input holds twice as many bytes.
void splitPairs(const uint8_t* pairs, int count, uint8_t* first, uint8_t* second) {
    const auto kernel = [](const uint8_t* from, uint8_t* toFirst, uint8_t* toSecond) {
        const auto [firsts, seconds] = loadInterleaved2(from);
        store(toFirst, firsts);
        store(toSecond, seconds);
    };
    forEachBlock(count, kernel, perPixel<2>(pairs), perPixel<1>(first), perPixel<1>(second));
}

}  // namespace korvo::encoder

using namespace korvo::encoder;

void rgbx_to_ycc_neon(int width, const uint8_t* const* input, uint8_t* const* const* output,
                      int firstOutputRow, int rowCount) {
    convertAtFullResolution<0>(width, input, output, firstOutputRow, rowCount);
}

void bgrx_to_ycc_neon(int width, const uint8_t* const* input, uint8_t* const* const* output,
                      int firstOutputRow, int rowCount) {
    convertAtFullResolution<2>(width, input, output, firstOutputRow, rowCount);
}

void h2v2_downsample(const uint8_t* const* input, uint8_t* const* output, int blockCount) {
    const auto kernel = [](const uint8_t* top, const uint8_t* bottom, uint8_t* samples) {
        const I16x8 means = meanOfFour(load(top), load(bottom));
        // The means fill both halves only because narrowing takes two vectors; the low eight bytes
        // are what is stored.
        storeLow(samples, narrowToU8(means, means));
    };
    // The product is formed as ptrdiff_t, so a large `blockCount` does not overflow int.
    forEachBlock(blockCount * ptrdiff_t{korvo::imaging::kBlockPixels}, kernel, perPixel<1>(input[0]),
                 perPixel<1>(input[1]), perTwoPixels<1>(output[0]));
}
