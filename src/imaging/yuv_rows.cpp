#include "imaging/yuv_rows.h"

#include "imaging/blocks.h"
#include "imaging/conversion.h"

namespace korvo::imaging {
namespace {

using namespace simd;

constexpr int kMatrixBits = 10;

// The luma gain of 1192/1024 is exactly 149/128, which keeps the luma term within 16 bits provided that it
// is unsigned. So it is lifted by whole units, which the chroma terms take back.
constexpr int kLumaBits = 7;
constexpr uint16_t kLumaGain = 149;
constexpr int kLumaLift = ceilDiv(kStudioBlack * kLumaGain, 1 << kLumaBits);
constexpr uint16_t kLumaBias = (kLumaLift << kLumaBits) - kStudioBlack * kLumaGain;

// What the chroma adds to one channel of eight pixels: whole units, and 128ths to go with the luma's.
struct ChromaTerm {
    I16x8 units;
    U16x8 fraction;
};

// The same for the sixteen pixels that share eight chroma samples.
struct BlockTerm {
    ChromaTerm left, right;
};

template <Rounding Mode>
BlockTerm chromaTerm(I16x8 cb, I16x8 cr, ChromaWeights weights) {
    constexpr int kRound = Mode == Rounding::EachTerm ? 1 << (kMatrixBits - 1) : 0;
    const I32x4 bias =
        splat<int32_t>(kRound - (kLumaLift << kMatrixBits) - kNeutralChroma * (weights.cb + weights.cr));
    const auto [low, high] = weightedSum(cb, weights.cb, cr, weights.cr) + Wide<int32_t>{bias, bias};
    const I16x8 units = narrowToI16(low >> kMatrixBits, high >> kMatrixBits);
    BlockTerm term{{zipLow(units, units), {}}, {zipHigh(units, units), {}}};
    if constexpr (Mode == Rounding::WholeSum) {
        const I32x4 mask = splat<int32_t>((1 << kMatrixBits) - 1);
        const U16x8 fraction = narrowToU16(low & mask, high & mask) >> (kMatrixBits - kLumaBits);
        term.left.fraction = zipLow(fraction, fraction);
        term.right.fraction = zipHigh(fraction, fraction);
    }
    return term;
}

U8x16 addLuma(const BlockTerm& chroma, Wide<uint16_t> luma) {
    const auto add = [](const ChromaTerm& term, U16x8 samples) {
        const U16x8 scaled = samples * splat<uint16_t>(kLumaGain) + splat<uint16_t>(kLumaBias);
        return as<int16_t>((scaled + term.fraction) >> kLumaBits) + term.units;
    };
    return narrowToU8(add(chroma.left, luma.low), add(chroma.right, luma.high));
}

// Makes the channels in the order of `matrix` from the chroma in the order of memory.
template <int ChromaBytes, int PixelBytes, Rounding Mode>
struct Kernel {
    ColorMatrix matrix;

    std::array<BlockTerm, 3> chromaTerms(const uint8_t* u, const uint8_t* v) const {
        const EvenOdd samples = ChromaBytes == 1 ? EvenOdd{widen(loadLow(u)).low, widen(loadLow(v)).low}
                                                 : EvenOdd::split(load(u));
        const I16x8 cb = as<int16_t>(samples.even), cr = as<int16_t>(samples.odd);
        return {chromaTerm<Mode>(cb, cr, matrix.red), chromaTerm<Mode>(cb, cr, matrix.green),
                chromaTerm<Mode>(cb, cr, matrix.blue)};
    }

    static void convert(const std::array<BlockTerm, 3>& chroma, const uint8_t* y, uint8_t* out) {
        const Wide<uint16_t> luma = widen(load(y));
        const U8x16 red = addLuma(chroma[0], luma);
        const U8x16 green = addLuma(chroma[1], luma);
        const U8x16 blue = addLuma(chroma[2], luma);
        if constexpr (PixelBytes == kRgbBytes) {
            storeInterleaved(out, red, green, blue);
        } else {
            storeInterleaved(out, red, green, blue, splat<uint8_t>(UINT8_MAX));
        }
    }

    void operator()(const uint8_t* u, const uint8_t* v, const uint8_t* y, uint8_t* out) const {
        convert(chromaTerms(u, v), y, out);
    }

    void operator()(const uint8_t* u, const uint8_t* v, const uint8_t* y, uint8_t* out, const uint8_t* lowerY,
                    uint8_t* lowerOut) const {
        const std::array<BlockTerm, 3> chroma = chromaTerms(u, v);
        convert(chroma, y, out);
        convert(chroma, lowerY, lowerOut);
    }
};

template <int ChromaBytes, int PixelBytes, Rounding Mode>
void convertRows(const ColorMatrix& matrix, int width, const YuvRows& rows) {
    const Kernel<ChromaBytes, PixelBytes, Mode> kernel{matrix};
    const auto u = perTwoPixels<ChromaBytes>(rows.u);
    const auto v = perTwoPixels<ChromaBytes>(ChromaBytes == 1 ? rows.v : rows.u);
    const auto luma = [&](int row) { return perPixel<1>(rows.luma[row]); };
    const auto out = [&](int row) { return perPixel<PixelBytes>(rows.out[row]); };
    if (rows.count == 1) {
        forEachBlock(width, kernel, u, v, luma(0), out(0));
    } else {
        forEachBlock(width, kernel, u, v, luma(0), out(0), luma(1), out(1));
    }
}

// The orders of the chroma pairs and of the channels need no code of their own, only a rearranged matrix.
ColorMatrix inMemoryOrder(const YuvConversion& conversion) {
    ColorMatrix matrix = conversion.matrix;
    if (conversion.output == KORVO_PIXEL_BGRA8888) std::swap(matrix.red, matrix.blue);
    if (conversion.input == KORVO_PIXEL_NV21) {
        for (ChromaWeights* weights : {&matrix.red, &matrix.green, &matrix.blue}) {
            std::swap(weights->cb, weights->cr);
        }
    }
    return matrix;
}

template <int ChromaBytes>
auto fourByteRows(Rounding rounding) {
    return rounding == Rounding::EachTerm ? convertRows<ChromaBytes, kRgbaBytes, Rounding::EachTerm>
                                          : convertRows<ChromaBytes, kRgbaBytes, Rounding::WholeSum>;
}

}  // namespace

void convertYuvRows(const YuvConversion& conversion, Rounding rounding, int width, const YuvRows& rows) {
    const ColorMatrix matrix = inMemoryOrder(conversion);
    if (conversion.input == KORVO_PIXEL_I420) {
        fourByteRows<kPlanarChroma.sampleBytes>(rounding)(matrix, width, rows);
    } else if (conversion.output == KORVO_PIXEL_RGB888) {
        convertRows<kPairedChroma.sampleBytes, kRgbBytes, Rounding::EachTerm>(matrix, width, rows);
    } else {
        fourByteRows<kPairedChroma.sampleBytes>(rounding)(matrix, width, rows);
    }
}

}  // namespace korvo::imaging
