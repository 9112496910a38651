// RGBA8888 to I420 in full range, and to NV12 and NV21 in studio range.
#include <korvo/imaging.h>

#include "imaging/blocks.h"
#include "imaging/conversion.h"
#include "imaging/planes.h"

namespace korvo::imaging {
namespace {

using namespace simd;

// One row of a BT.601 matrix.
struct Weights {
    // Wider than 16 bits because some weights and kHalfUp exceed INT16_MAX; weigh makes up for
    // that.
    int32_t red, green, blue, rounding;  // in 65536ths
    int16_t offset;
};

constexpr int kWeightBits = 16;
constexpr int32_t kHalfUp = 1 << (kWeightBits - 1);
// Chroma rounds halves down so that the extreme fits a byte: pure blue in kFullCb gives 32768 *
// 255 + 32767 = 8388607, which shifts to 127 and ends at 255 with the neutral 128, where kHalfUp
// would reach 256.
constexpr int32_t kHalfDown = kHalfUp - 1;

// These weights add up to 65536, so a grey keeps its value as luma.
constexpr Weights kFullY{19595, 38470, 7471, kHalfUp, 0};
// The chroma weights cancel out, so a grey comes to exactly kNeutralChroma.
constexpr Weights kFullCb{-11059, -21709, 32768, kHalfDown, kNeutralChroma};
constexpr Weights kFullCr{32768, -27439, -5329, kHalfDown, kNeutralChroma};
// The sum is 56282, so white, 255, comes to 219 above kStudioBlack.
constexpr Weights kStudioY{16828, 33038, 6416, kHalfUp, kStudioBlack};
// The sum here is 1 instead of 0, which rounds away: white gives 255 + 32767 = 33022, and the
// shift makes that 0.
constexpr Weights kStudioCb{-9713, -19070, 28784, kHalfDown, kNeutralChroma};
constexpr Weights kStudioCr{28784, -24103, -4680, kHalfDown, kNeutralChroma};

// Eight pixels.
struct Rgb {
    I16x8 red, green, blue;
};

// Sixteen pixels of a row, split by even and odd column, as chroma is taken per pair of columns.
struct Block {
    Rgb even, odd;
};

Block loadBlock(const uint8_t* pixels) {
    const Channels<4> channels = loadInterleaved4(pixels);
    const EvenOdd red = EvenOdd::split(channels[0]);
    const EvenOdd green = EvenOdd::split(channels[1]);
    const EvenOdd blue = EvenOdd::split(channels[2]);
    return {{as<int16_t>(red.even), as<int16_t>(green.even), as<int16_t>(blue.even)},
            {as<int16_t>(red.odd), as<int16_t>(green.odd), as<int16_t>(blue.odd)}};
}

// Yields the offset plus the weighted sum for eight pixels, shifted down from 65536ths. The
// weights are cast to 16 bits for the multiplication, so those above INT16_MAX wrap to negative
// and are put right at the end.
template <const Weights& W>
U16x8 weigh(const Rgb& pixels) {
    // kHalfUp fits in 16 bits only when negated.
    const Wide<int32_t> sum = weightedSum(pixels.red, int16_t(W.red), pixels.green, int16_t(W.green)) +
                              weightedSum(pixels.blue, int16_t(W.blue), splat<int16_t>(-1), -W.rounding);
    I16x8 result = narrowToI16(sum.low >> kWeightBits, sum.high >> kWeightBits) + splat<int16_t>(W.offset);
    // A weight too large for 16 signed bits lost 65536 above, which is the channel itself once more.
    if constexpr (W.red > INT16_MAX) result = result + pixels.red;
    // For kFullY, 38470 wraps to -27066: a green of 255 alone gives -6901830 + 32768, which shifts
    // to -105, and adding 255 makes it 150.
    if constexpr (W.green > INT16_MAX) result = result + pixels.green;
    if constexpr (W.blue > INT16_MAX) result = result + pixels.blue;
    return as<uint16_t>(result);
}

template <const Weights& W>
EvenOdd weigh(const Block& block) {
    return {weigh<W>(block.even), weigh<W>(block.odd)};
}

U16x8 average(EvenOdd values) { return averageRound(values.even, values.odd); }

struct Chroma {
    U16x8 cb, cr;
};

// Stores the luma of a block, and returns its chroma averaged along the row.
Chroma convertFullRange(const uint8_t* pixels, uint8_t* luma) {
    const Block block = loadBlock(pixels);
    store(luma, weigh<kFullY>(block).joined());
    return {average(weigh<kFullCb>(block)), average(weigh<kFullCr>(block))};
}

// The second of two roundings, after the one along the row. Both halves get the same samples
// because only the low eight are stored.
void storeAverage(uint8_t* samples, U16x8 upper, U16x8 lower) {
    const I16x8 mean = as<int16_t>(averageRound(upper, lower));
    storeLow(samples, narrowToU8(mean, mean));
}

// Runs on the calling thread and takes two pixel rows per chroma row, so that four pixels share a
// sample.
void convertToI420(Size size, const uint8_t* src, uint8_t* dst) {
    if (size.empty()) return;
    const auto kernel = [](const uint8_t* upperPixels, const uint8_t* lowerPixels, uint8_t* upperLuma,
                           uint8_t* lowerLuma, uint8_t* u, uint8_t* v) {
        const Chroma upper = convertFullRange(upperPixels, upperLuma);
        const Chroma lower = convertFullRange(lowerPixels, lowerLuma);
        storeAverage(u, upper.cb, lower.cb);
        storeAverage(v, upper.cr, lower.cr);
    };
    const ConstPlane from = packedPlane(src, size.width, kRgbaBytes);
    const YuvPlanes to = packedYuv(dst, size, kPlanarChroma);
    for (int row = 0; row < size.chroma().height; ++row) {
        // A last row without a partner is averaged with itself, as forEachBlock does for a last column.
        const int upper = 2 * row, lower = std::min(upper + 1, size.height - 1);
        // With a height of 5 the last pass has upper = lower = 4 and writes luma row 4 twice with
        // the same values.
        forEachBlock(size.width, kernel, perPixel<kRgbaBytes>(from.row(upper)),
                     perPixel<kRgbaBytes>(from.row(lower)), perPixel<1>(to.luma.row(upper)),
                     perPixel<1>(to.luma.row(lower)), perTwoPixels<1>(to.chroma[0].row(row)),
                     perTwoPixels<1>(to.chroma[1].row(row)));
    }
}

void convertLumaRow(int width, const uint8_t* src, uint8_t* y) {
    const auto kernel = [](const uint8_t* pixels, uint8_t* luma) {
        store(luma, weigh<kStudioY>(loadBlock(pixels)).joined());
    };
    forEachBlock(width, kernel, perPixel<kRgbaBytes>(src), perPixel<1>(y));
}

// Takes chroma from the even columns alone, without averaging; `First` is the byte stored first in
// a pair. At width 4 the samples come from columns 0 and 2.
template <const Weights& First, const Weights& Second>
void convertRowWithPairs(int width, const uint8_t* src, uint8_t* y, uint8_t* chroma) {
    const auto kernel = [](const uint8_t* pixels, uint8_t* luma, uint8_t* pairs) {
        const Block block = loadBlock(pixels);
        store(luma, weigh<kStudioY>(block).joined());
        store(pairs, EvenOdd{weigh<First>(block.even), weigh<Second>(block.even)}.joined());
    };
    forEachBlock(width, kernel, perPixel<kRgbaBytes>(src), perPixel<1>(y), perTwoPixels<2>(chroma));
}

// Moves the strip's own pointers along, so a strip cannot be run again as it is. Chroma is written
// on rows that are even within the strip, so the strip must start on an even row of the image.
void convertStrip(RgbaToNvStrip& strip, decltype(rgba8888_to_nv12_row_neon) convertEvenRow) {
    if (strip.width < 1) return;
    for (int row = 0; row < strip.rows; ++row) {
        if (row % 2 == 0) {
            convertEvenRow(strip.width, strip.src_row, strip.y_row, strip.uv_row);
            strip.uv_row += kPairedChroma.pitch(strip.width);
        } else {
            convertLumaRow(strip.width, strip.src_row, strip.y_row);
        }
        strip.src_row += ptrdiff_t{strip.width} * kRgbaBytes;
        strip.y_row += strip.width;
    }
}

void convertToPairs(Size size, const uint8_t* src, uint8_t* dst, void (*task)(RgbaToNvStrip*),
                    Threads threads) {
    if (size.empty()) return;
    const ConstPlane from = packedPlane(src, size.width, kRgbaBytes);
    const YuvPlanes to = packedYuv(dst, size, kPairedChroma);
    const auto makeStrip = [&](int firstRow, int rows) {
        // Halving firstRow gives the chroma row, which again needs firstRow to be even.
        return RgbaToNvStrip{size.width, rows, from.row(firstRow), to.luma.row(firstRow),
                             to.chroma[0].row(firstRow / 2)};
    };
    const auto layout = StripLayout::nearest(size.height, kStripHeight);
    // If threads are not wanted or the strips cannot be run, one strip covers the image.
    if (threads == Threads::Yes && runStrips(layout, task, makeStrip)) return;
    RgbaToNvStrip whole = makeStrip(0, size.height);
    task(&whole);
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo;
using namespace korvo::imaging;

void rgba8888_to_yuv420(int width, int height, const uint8_t* src, uint8_t* dst) {
    convertToI420({width, height}, src, dst);
}

void _rgba8888_to_yuv420_sg(int width, int height, const uint8_t* src, uint8_t* dst) {
    convertToI420({width, height}, src, dst);
}

// Leaves the vertical average to yuv420_chroma_average_neon: cb and cr get one 16-bit word per two
// pixels, already averaged along the row.
void rgba8888_to_yuv420_row_neon(int width, const uint8_t* src, uint8_t* y, uint16_t* cb, uint16_t* cr) {
    const auto kernel = [](const uint8_t* pixels, uint8_t* luma, uint8_t* cbWords, uint8_t* crWords) {
        const Chroma chroma = convertFullRange(pixels, luma);
        store(cbWords, as<uint8_t>(chroma.cb));
        store(crWords, as<uint8_t>(chroma.cr));
    };
    forEachBlock(width, kernel, perPixel<kRgbaBytes>(src), perPixel<1>(y),
                 perTwoPixels<2>(reinterpret_cast<uint8_t*>(cb)),
                 perTwoPixels<2>(reinterpret_cast<uint8_t*>(cr)));
}

// `width` counts pixels, not chroma samples, so a width of 16 reads 8 words from each row and
// writes 8 bytes.
void yuv420_chroma_average_neon(int width, const uint16_t* upper, const uint16_t* lower, uint8_t* out) {
    const auto kernel = [](const uint8_t* upperWords, const uint8_t* lowerWords, uint8_t* samples) {
        storeAverage(samples, as<uint16_t>(load(upperWords)), as<uint16_t>(load(lowerWords)));
    };
    forEachBlock(width, kernel, perTwoPixels<2>(reinterpret_cast<const uint8_t*>(upper)),
                 perTwoPixels<2>(reinterpret_cast<const uint8_t*>(lower)), perTwoPixels<1>(out));
}

void rgba8888_to_y_row_neon(int width, const uint8_t* src, uint8_t* y) { convertLumaRow(width, src, y); }
void rgba8888_to_y_row_nv21_neon(int width, const uint8_t* src, uint8_t* y) { convertLumaRow(width, src, y); }

// Cb comes first in a pair here, and the NV21 form swaps the two.
void rgba8888_to_nv12_row_neon(int width, const uint8_t* src, uint8_t* y, uint8_t* uv) {
    convertRowWithPairs<kStudioCb, kStudioCr>(width, src, y, uv);
}

void rgba8888_to_nv21_row_neon(int width, const uint8_t* src, uint8_t* y, uint8_t* vu) {
    convertRowWithPairs<kStudioCr, kStudioCb>(width, src, y, vu);
}

void _rgba8888_to_nv12_tp(RgbaToNvStrip* strip) { convertStrip(*strip, rgba8888_to_nv12_row_neon); }
void _rgba8888_to_nv21_tp(RgbaToNvStrip* strip) { convertStrip(*strip, rgba8888_to_nv21_row_neon); }

// `height` names a parameter of the function that the macro defines, so the thread choice is made
// per call.
KORVO_DEFINE_CONVERSION(rgba8888_to_nv12, convertToPairs, _rgba8888_to_nv12_tp, conversionThreads(height))
KORVO_DEFINE_CONVERSION(rgba8888_to_nv21, convertToPairs, _rgba8888_to_nv21_tp, conversionThreads(height))

int clip(int value) { return korvo::clampToByte(value); }
