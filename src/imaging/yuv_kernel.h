// The row kernel of the YUV to RGB conversions, written once for vectors of any width. Every template here
// takes the width, so that files built for different instruction sets share no function.
#pragma once

#include "imaging/blocks.h"
#include "imaging/conversion.h"
#include "imaging/yuv_rows.h"

namespace korvo::imaging::yuv {

constexpr int kMatrixBits = 10;

// The luma gain of 1192/1024 is exactly 149/128, which keeps the luma term within 16 bits provided that it
// is unsigned. So it is lifted by whole units, which the chroma terms take back.
constexpr int kLumaBits = 7;
constexpr uint16_t kLumaGain = 149;
constexpr int kLumaLift = ceilDiv(kStudioBlack * kLumaGain, 1 << kLumaBits);
constexpr uint16_t kLumaBias = (kLumaLift << kLumaBits) - kStudioBlack * kLumaGain;

template <size_t Bytes>
struct Lanes {
    using U8 = simd::Vec<uint8_t, Bytes>;
    using U16 = simd::Vec<uint16_t, Bytes>;
    using I16 = simd::Vec<int16_t, Bytes>;
    using I32 = simd::Vec<int32_t, Bytes>;
};

// What the chroma adds to one channel of a vector of pixels: whole units, and 128ths to go with the luma's.
template <size_t Bytes>
struct ChromaTerm {
    typename Lanes<Bytes>::I16 units;
    typename Lanes<Bytes>::U16 fraction;
};

// The same for the pixels of a block, which share half as many chroma samples.
template <size_t Bytes>
struct BlockTerm {
    ChromaTerm<Bytes> left, right;
};

template <Rounding Mode, size_t Bytes>
KORVO_INLINE BlockTerm<Bytes> chromaTerm(typename Lanes<Bytes>::I16 cb, typename Lanes<Bytes>::I16 cr,
                                         ChromaWeights weights) {
    using namespace simd;
    using I32 = typename Lanes<Bytes>::I32;
    constexpr int kRound = Mode == Rounding::EachTerm ? 1 << (kMatrixBits - 1) : 0;
    const I32 bias = splat<int32_t, Bytes>(kRound - (kLumaLift << kMatrixBits) -
                                           kNeutralChroma * (weights.cb + weights.cr));
    const auto [low, high] = weightedSum(cb, weights.cb, cr, weights.cr) + Wide<int32_t, Bytes>{bias, bias};
    const auto units = narrowToI16(low >> kMatrixBits, high >> kMatrixBits);
    BlockTerm<Bytes> term{{zipLow(units, units), {}}, {zipHigh(units, units), {}}};
    if constexpr (Mode == Rounding::WholeSum) {
        const I32 mask = splat<int32_t, Bytes>((1 << kMatrixBits) - 1);
        const auto fraction = narrowToU16(low & mask, high & mask) >> (kMatrixBits - kLumaBits);
        term.left.fraction = zipLow(fraction, fraction);
        term.right.fraction = zipHigh(fraction, fraction);
    }
    return term;
}

template <size_t Bytes>
KORVO_INLINE typename Lanes<Bytes>::U8 addLuma(const BlockTerm<Bytes>& chroma,
                                               simd::Wide<uint16_t, Bytes> luma) {
    using namespace simd;
    const auto add = [](const ChromaTerm<Bytes>& term, typename Lanes<Bytes>::U16 samples) {
        const auto scaled = samples * splat<uint16_t, Bytes>(kLumaGain) + splat<uint16_t, Bytes>(kLumaBias);
        return as<int16_t>((scaled + term.fraction) >> kLumaBits) + term.units;
    };
    return narrowToU8(add(chroma.left, luma.low), add(chroma.right, luma.high));
}

// Makes the channels in the order of `matrix` from the chroma in the order of memory.
template <int ChromaBytes, int PixelBytes, Rounding Mode, size_t Bytes>
struct Kernel {
    using Terms = std::array<BlockTerm<Bytes>, 3>;
    ColorMatrix matrix;

    // Four-byte pixels are taken in the order that stores them fastest, which every step keeps.
    template <class T>
    KORVO_INLINE static simd::Vec<T, Bytes> arranged(simd::Vec<T, Bytes> v) {
        if constexpr (PixelBytes == kRgbaBytes) {
            return simd::inStoreOrder(v);
        } else {
            return v;
        }
    }

    KORVO_INLINE Terms chromaTerms(const uint8_t* u, const uint8_t* v) const {
        using namespace simd;
        const EvenOddLanes<Bytes> samples =
            ChromaBytes == 1
                ? EvenOddLanes<Bytes>{arranged(loadWidened<Bytes>(u)), arranged(loadWidened<Bytes>(v))}
                : EvenOddLanes<Bytes>::split(arranged(load<Bytes>(u)));
        const auto cb = as<int16_t>(samples.even), cr = as<int16_t>(samples.odd);
        return {chromaTerm<Mode, Bytes>(cb, cr, matrix.red), chromaTerm<Mode, Bytes>(cb, cr, matrix.green),
                chromaTerm<Mode, Bytes>(cb, cr, matrix.blue)};
    }

    KORVO_INLINE static void convert(const Terms& chroma, const uint8_t* y, uint8_t* out) {
        using namespace simd;
        const Wide<uint16_t, Bytes> luma = widen(arranged(load<Bytes>(y)));
        const auto red = addLuma(chroma[0], luma);
        const auto green = addLuma(chroma[1], luma);
        const auto blue = addLuma(chroma[2], luma);
        if constexpr (PixelBytes == kRgbBytes) {
            storeInterleaved(out, red, green, blue);
        } else {
            storeInterleavedInOrder(out, red, green, blue, splat<uint8_t, Bytes>(UINT8_MAX));
        }
    }

    KORVO_INLINE void operator()(const uint8_t* u, const uint8_t* v, const uint8_t* y, uint8_t* out) const {
        convert(chromaTerms(u, v), y, out);
    }

    KORVO_INLINE void operator()(const uint8_t* u, const uint8_t* v, const uint8_t* y, uint8_t* out,
                                 const uint8_t* lowerY, uint8_t* lowerOut) const {
        const Terms chroma = chromaTerms(u, v);
        convert(chroma, y, out);
        convert(chroma, lowerY, lowerOut);
    }
};

template <int ChromaBytes, int PixelBytes, Rounding Mode, size_t Bytes>
void convertRows(const ColorMatrix& matrix, int width, const YuvRows& rows) {
    constexpr size_t kPixels = Bytes;  // a vector of luma bytes
    const Kernel<ChromaBytes, PixelBytes, Mode, Bytes> kernel{matrix};
    const auto u = perTwoPixels<ChromaBytes, kPixels>(rows.u);
    const auto v = perTwoPixels<ChromaBytes, kPixels>(ChromaBytes == 1 ? rows.v : rows.u);
    const auto luma = [&](int row) { return perPixel<1, kPixels>(rows.luma[row]); };
    const auto out = [&](int row) { return perPixel<PixelBytes, kPixels>(rows.out[row]); };
    if (rows.count == 1) {
        forEachBlock(width, kernel, u, v, luma(0), out(0));
    } else {
        forEachBlock(width, kernel, u, v, luma(0), out(0), luma(1), out(1));
    }
}

template <int ChromaBytes, size_t Bytes>
auto fourByteRows(Rounding rounding) {
    return rounding == Rounding::EachTerm ? convertRows<ChromaBytes, kRgbaBytes, Rounding::EachTerm, Bytes>
                                          : convertRows<ChromaBytes, kRgbaBytes, Rounding::WholeSum, Bytes>;
}

// `matrix` is in the order of memory.
template <size_t Bytes>
void convertWith(const YuvConversion& conversion, const ColorMatrix& matrix, Rounding rounding, int width,
                 const YuvRows& rows) {
    if (conversion.input == KORVO_PIXEL_I420) {
        fourByteRows<kPlanarChroma.sampleBytes, Bytes>(rounding)(matrix, width, rows);
    } else if (conversion.output == KORVO_PIXEL_RGB888) {
        convertRows<kPairedChroma.sampleBytes, kRgbBytes, Rounding::EachTerm, Bytes>(matrix, width, rows);
    } else {
        fourByteRows<kPairedChroma.sampleBytes, Bytes>(rounding)(matrix, width, rows);
    }
}

}  // namespace korvo::imaging::yuv
