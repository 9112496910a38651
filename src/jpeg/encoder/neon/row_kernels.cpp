#include "jpeg/encoder/neon/row_kernels.h"

#include <algorithm>

#include "foundation/arithmetic.h"
#include "simd/simd.h"

namespace korvo::encoder {
namespace {

using namespace simd;

constexpr int kGroup = U8x16::kLanes;

// A row as whole groups of pixels. A short last group is a copy, filled up with the last pixel.
template <int BytesPerPixel>
class PixelGroups {
public:
    PixelGroups(const uint8_t* row, int width) : row_(row), tailStart_(roundDown(width, kGroup)) {
        if (tailStart_ == width) return;
        for (int i = 0; i < kGroup; ++i) {
            std::copy_n(row + std::min(tailStart_ + i, width - 1) * BytesPerPixel, BytesPerPixel,
                        tail_ + i * BytesPerPixel);
        }
    }

    const uint8_t* at(int x) const { return x < tailStart_ ? row_ + x * BytesPerPixel : tail_; }

private:
    const uint8_t* row_;
    int tailStart_;
    uint8_t tail_[kGroup * BytesPerPixel]{};
};

// A weighted sum of R, G and B in fixed point. Since the luma weights add up to one and the chroma weights to
// nothing, each is a sum over G - R and G - B alone, to which luma adds G.
struct Weights {
    int16_t greenMinusRed;
    int16_t greenMinusBlue;
    int32_t bias;
};

struct Conversion {
    int bits;
    Weights y, cb, cr;
};

// The JFIF equations, at two precisions.
constexpr int32_t kRoundedCentre = (128 << 16) + (1 << 15) - 1;
constexpr Conversion kRounding = {
    16, {-19595, -7471, 1 << 15}, {11059, -32768, kRoundedCentre}, {-32768, 5329, kRoundedCentre}};
constexpr Conversion kTruncating = {12, {-1225, -467, 0}, {691, -2048, 128 << 12}, {-2048, 333, 128 << 12}};

// Eight pixels.
struct Rgb {
    U16x8 r, g, b;
};

template <int Bits>
KORVO_INLINE I16x8 weigh(const Rgb& rgb, Weights weights) {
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
        return narrowToU8(as<int16_t>(low.g) + weigh<conversion.bits>(low, conversion.y),
                          as<int16_t>(high.g) + weigh<conversion.bits>(high, conversion.y));
    }

    KORVO_INLINE U8x16 roundedChroma(Weights weights) const {
        return narrowToU8(weigh<kRounding.bits>(low, weights), weigh<kRounding.bits>(high, weights));
    }
};

KORVO_INLINE void storeChroma(const RowPair& rows, int x, I16x8 cb, I16x8 cr) {
    const U8x16 both = narrowToU8(cb, cr);
    storeLow(rows.cb + x / 2, both);
    storeHigh(rows.cr + x / 2, both);
}

KORVO_INLINE void storeTruncatedChroma(const RowPair& rows, int x, const Rgb& rgb) {
    storeChroma(rows, x, weigh<kTruncating.bits>(rgb, kTruncating.cb),
                weigh<kTruncating.bits>(rgb, kTruncating.cr));
}

KORVO_INLINE U16x8 sumOfFour(U8x16 top, U8x16 bottom) { return addPairs(top) + addPairs(bottom); }

// Halves round down and up in turn, so that a flat area keeps its mean.
KORVO_INLINE I16x8 meanOfFour(U8x16 top, U8x16 bottom) {
    return as<int16_t>((sumOfFour(top, bottom) + make<uint16_t>(1, 2, 1, 2, 1, 2, 1, 2)) >> 2);
}

// Each channel becomes the middle of the range that its bits stand for.
KORVO_INLINE Channels<3> expandRgb565(const uint8_t* pixels) {
    const auto [low, high] = loadInterleaved2(pixels);
    const auto bits = [](uint8_t value) { return splat<uint8_t>(value); };
    return {(high & bits(0xF8)) | bits(4), high << 5 | (low >> 3 & bits(0x1C)) | bits(2), low << 3 | bits(4)};
}

// Sixteen samples of each component.
struct YccGroup {
    U8x16 y, cb, cr;
};

template <int RedByte>
KORVO_INLINE YccGroup convertFourByteGroup(const uint8_t* pixels) {
    const Channels<4> channels = loadInterleaved4(pixels);
    const RgbGroup rgb(channels[RedByte], channels[1], channels[2 - RedByte]);
    return {rgb.luma<kRounding>(), rgb.roundedChroma(kRounding.cb), rgb.roundedChroma(kRounding.cr)};
}

// Calls `convert(x, topPixels, bottomPixels)` for each group.
template <int BytesPerPixel, class Convert>
KORVO_INLINE void forEachGroup(const RowPair& rows, Convert convert) {
    const PixelGroups<BytesPerPixel> top(rows.pixels[0], rows.width);
    const PixelGroups<BytesPerPixel> bottom(rows.pixels[1], rows.width);
    for (int x = 0; x < rows.width; x += kGroup) convert(x, top.at(x), bottom.at(x));
}

template <int RedByte>
void convertFourBytePixels(const RowPair& rows) {
    forEachGroup<4>(rows, [rows](int x, const uint8_t* topPixels, const uint8_t* bottomPixels) {
        const YccGroup top = convertFourByteGroup<RedByte>(topPixels);
        store(rows.y[0] + x, top.y);
        const YccGroup bottom = convertFourByteGroup<RedByte>(bottomPixels);
        store(rows.y[1] + x, bottom.y);
        storeChroma(rows, x, meanOfFour(top.cb, bottom.cb), meanOfFour(top.cr, bottom.cr));
    });
}

template <int RedByte>
void convertAtFullResolution(int width, const uint8_t* const* input, uint8_t* const* const* output,
                             int firstRow, int rowCount) {
    if (width < 1) return;
    for (int row = 0; row < rowCount; ++row) {
        const PixelGroups<4> pixels(input[row], width);
        for (int x = 0; x < width; x += kGroup) {
            const YccGroup group = convertFourByteGroup<RedByte>(pixels.at(x));
            for (int component = 0; const U8x16 samples : {group.y, group.cb, group.cr}) {
                uint8_t bytes[kGroup];
                store(bytes, samples);
                std::copy_n(bytes, std::min(kGroup, width - x), output[component++][firstRow + row] + x);
            }
        }
    }
}

}  // namespace

void convertRgb565(const RowPair& rows) {
    forEachGroup<2>(rows, [rows](int x, const uint8_t* topPixels, const uint8_t* bottomPixels) {
        const Channels<3> top = expandRgb565(topPixels);
        const Channels<3> bottom = expandRgb565(bottomPixels);
        store(rows.y[0] + x, RgbGroup(top[0], top[1], top[2]).luma<kTruncating>());
        store(rows.y[1] + x, RgbGroup(bottom[0], bottom[1], bottom[2]).luma<kTruncating>());
        const auto mean = [&](int channel) { return sumOfFour(top[channel], bottom[channel]) >> 2; };
        storeTruncatedChroma(rows, x, {mean(0), mean(1), mean(2)});
    });
}

void convertRgb888(const RowPair& rows) {
    forEachGroup<3>(rows, [rows](int x, const uint8_t* topPixels, const uint8_t* bottomPixels) {
        const Channels<3> top = loadInterleaved3(topPixels);
        const Channels<3> bottom = loadInterleaved3(bottomPixels);
        store(rows.y[0] + x, RgbGroup(top[0], top[1], top[2]).luma<kTruncating>());
        store(rows.y[1] + x, RgbGroup(bottom[0], bottom[1], bottom[2]).luma<kTruncating>());
        const auto left = [&](int channel) { return as<uint16_t>(top[channel]) & splat<uint16_t>(0xFF); };
        storeTruncatedChroma(rows, x, {left(0), left(1), left(2)});
    });
}

void convertRgba(const RowPair& rows) { convertFourBytePixels<0>(rows); }
void convertBgra(const RowPair& rows) { convertFourBytePixels<2>(rows); }

void splitYuyv(const uint8_t* groups, int width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    const PixelGroups<2> pixels(groups, roundUp(width, 2));
    for (int x = 0; x < width; x += kGroup) {
        const auto [luma, chroma] = loadInterleaved2(pixels.at(x));
        store(y + x, luma);
        storeLow(cb + x / 2, evenLanes(chroma, chroma));
        storeLow(cr + x / 2, oddLanes(chroma, chroma));
    }
}

void splitPairs(const uint8_t* pairs, int count, uint8_t* first, uint8_t* second) {
    const PixelGroups<2> groups(pairs, count);
    for (int x = 0; x < count; x += kGroup) {
        const auto [firsts, seconds] = loadInterleaved2(groups.at(x));
        store(first + x, firsts);
        store(second + x, seconds);
    }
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
    for (int block = 0; block < blockCount; ++block) {
        const I16x8 means = meanOfFour(load(input[0] + block * kGroup), load(input[1] + block * kGroup));
        storeLow(output[0] + block * kGroup / 2, narrowToU8(means, means));
    }
}
