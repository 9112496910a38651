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

// Where the first and the last channel in memory each weigh one chroma sample only, as red takes Cr alone and
// blue Cb alone, that channel needs one 16-bit product instead of a 32-bit sum.
enum class Lone {
    None,       // any matrix
    FirstEven,  // the first channel weighs the even samples, the last the odd ones
    FirstOdd    // the other way round
};

constexpr Lone loneSamples(const ColorMatrix& matrix) {
    const auto only = [](ChromaWeights first, ChromaWeights last) { return first.cr == 0 && last.cb == 0; };
    return only(matrix.red, matrix.blue)   ? Lone::FirstEven
           : only(matrix.blue, matrix.red) ? Lone::FirstOdd
                                           : Lone::None;
}

// The chroma term of one sample and its weight, rounded to the nearest like chromaTerm's EachTerm: `centred`
// is (sample - 128) * 32, so that the rounded product of Q15 is the term in 1024ths.
template <size_t Bytes>
KORVO_INLINE BlockTerm<Bytes> loneTerm(typename Lanes<Bytes>::I16 centred, int16_t weight) {
    using namespace simd;
    const auto units =
        multiplyQ15(centred, splat<int16_t, Bytes>(weight)) - splat<int16_t, Bytes>(int16_t(kLumaLift));
    return BlockTerm<Bytes>{{zipLow(units, units), {}}, {zipHigh(units, units), {}}};
}

template <size_t Bytes>
KORVO_INLINE typename Lanes<Bytes>::I16 centred(typename Lanes<Bytes>::U16 samples) {
    using namespace simd;
    constexpr int kShift = 15 - kMatrixBits;
    return as<int16_t>(samples << kShift) - splat<int16_t, Bytes>(kNeutralChroma << kShift);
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

// Where the chroma adds no fraction, the luma term (y * 149 + kLumaBias) >> 7 is one high product of 16 bits:
// the bytes widened above kLumaRound, by twice the gain.
constexpr uint16_t kLumaHighGain = kLumaGain << (16 - 8 - kLumaBits);
constexpr uint8_t kLumaRound = ceilDiv(kLumaBias << (16 - kLumaBits), kLumaHighGain);

constexpr bool highProductIsExact() {
    for (int y = 0; y <= UINT8_MAX; ++y) {
        if ((((y << 8) + kLumaRound) * kLumaHighGain) >> 16 != (y * kLumaGain + kLumaBias) >> kLumaBits)
            return false;
    }
    return true;
}
static_assert(highProductIsExact());

template <size_t Bytes>
KORVO_INLINE simd::Wide<int16_t, Bytes> lumaTerms(typename Lanes<Bytes>::U8 luma) {
    using namespace simd;
    const auto round = splat<uint8_t, Bytes>(kLumaRound);
    const auto gain = splat<uint16_t, Bytes>(kLumaHighGain);
    return {as<int16_t>(multiplyHigh(as<uint16_t>(zipLow(round, luma)), gain)),
            as<int16_t>(multiplyHigh(as<uint16_t>(zipHigh(round, luma)), gain))};
}

template <size_t Bytes>
KORVO_INLINE typename Lanes<Bytes>::U8 addLuma(const BlockTerm<Bytes>& chroma,
                                               simd::Wide<int16_t, Bytes> luma) {
    return simd::narrowToU8(luma.low + chroma.left.units, luma.high + chroma.right.units);
}

// Makes the channels in the order of `matrix` from the chroma in the order of memory.
template <int ChromaBytes, int PixelBytes, Rounding Mode, size_t Bytes, Lone Single = Lone::None>
struct Kernel {
    static_assert(Single == Lone::None || Mode == Rounding::EachTerm);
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
        if constexpr (Single == Lone::None) {
            return {chromaTerm<Mode, Bytes>(cb, cr, matrix.red),
                    chromaTerm<Mode, Bytes>(cb, cr, matrix.green),
                    chromaTerm<Mode, Bytes>(cb, cr, matrix.blue)};
        } else {
            const auto even = centred<Bytes>(samples.even), odd = centred<Bytes>(samples.odd);
            const bool firstEven = Single == Lone::FirstEven;
            return {loneTerm<Bytes>(firstEven ? even : odd, firstEven ? matrix.red.cb : matrix.red.cr),
                    chromaTerm<Mode, Bytes>(cb, cr, matrix.green),
                    loneTerm<Bytes>(firstEven ? odd : even, firstEven ? matrix.blue.cr : matrix.blue.cb)};
        }
    }

    KORVO_INLINE static void convert(const Terms& chroma, const uint8_t* y, uint8_t* out) {
        using namespace simd;
        // Lines of output are fetched well before they are stored to, which the processor does not do by
        // itself soon enough where memory is busy.
        constexpr size_t kAhead = 2048, kLineBytes = 64;
        for (size_t line = 0; line < PixelBytes * Bytes; line += kLineBytes)
            prefetchForWrite(reinterpret_cast<uintptr_t>(out) + kAhead + line);
        const auto bytes = arranged(load<Bytes>(y));
        const auto luma = [&] {
            if constexpr (Mode == Rounding::EachTerm) {
                return lumaTerms<Bytes>(bytes);
            } else {
                return widen(bytes);
            }
        }();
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

// Four-byte pixels store fastest where each block of them starts on a vector's boundary. Rows that an even
// number of pixels brings there, as chroma comes in pairs, begin with one block where they start and go on
// from the boundary.
template <int PixelBytes, size_t Bytes>
size_t pixelsBeforeAlignment(size_t width, const YuvRows& rows) {
    const auto address = [](const uint8_t* p) { return reinterpret_cast<uintptr_t>(p); };
    const size_t bytes = (Bytes - address(rows.out[0]) % Bytes) % Bytes;
    const bool together = rows.count == 1 || (address(rows.out[1]) - address(rows.out[0])) % Bytes == 0;
    if (PixelBytes != kRgbaBytes || bytes % (2 * PixelBytes) != 0 || !together) return 0;
    const size_t pixels = bytes / PixelBytes;
    return pixels + Bytes <= width ? pixels : 0;
}

template <int ChromaBytes, int PixelBytes, Rounding Mode, size_t Bytes, Lone Single>
void convertRowsWith(const ColorMatrix& matrix, int width, const YuvRows& rows) {
    constexpr size_t kPixels = Bytes;  // a vector of luma bytes
    const Kernel<ChromaBytes, PixelBytes, Mode, Bytes, Single> kernel{matrix};
    // Pixels [first, first + count) of the rows; `first` is even.
    const auto convertPart = [&](size_t first, size_t count) {
        const size_t chroma = first / 2 * ChromaBytes;
        const auto u = perTwoPixels<ChromaBytes, kPixels>(rows.u + chroma);
        const auto v = perTwoPixels<ChromaBytes, kPixels>((ChromaBytes == 1 ? rows.v : rows.u) + chroma);
        const auto luma = [&](int row) { return perPixel<1, kPixels>(rows.luma[row] + first); };
        const auto out = [&](int row) {
            return perPixel<PixelBytes, kPixels>(rows.out[row] + first * PixelBytes);
        };
        if (rows.count == 1) {
            forEachBlock(count, kernel, u, v, luma(0), out(0));
        } else {
            forEachBlock(count, kernel, u, v, luma(0), out(0), luma(1), out(1));
        }
    };
    if (width < 1) return;
    // The first and the last block may overlap their neighbours, which then write the same bytes twice.
    // Rows of an odd width, or narrower than a block, end in a padded copy of their last pixels instead.
    const size_t pixels = size_t(width);
    const size_t head = pixelsBeforeAlignment<PixelBytes, Bytes>(pixels, rows);
    if (head != 0) convertPart(0, kPixels);
    const size_t body = (pixels - head) / kPixels * kPixels, end = head + body;
    const bool lastBlockWhole = end < pixels && pixels >= kPixels && (pixels - kPixels) % 2 == 0;
    convertPart(head, lastBlockWhole ? body : pixels - head);
    if (lastBlockWhole) convertPart(pixels - kPixels, kPixels);
}

template <int ChromaBytes, int PixelBytes, Rounding Mode, size_t Bytes>
void convertRows(const ColorMatrix& matrix, int width, const YuvRows& rows) {
    if constexpr (Mode == Rounding::EachTerm) {
        switch (loneSamples(matrix)) {
            case Lone::FirstEven:
                return convertRowsWith<ChromaBytes, PixelBytes, Mode, Bytes, Lone::FirstEven>(matrix, width,
                                                                                              rows);
            case Lone::FirstOdd:
                return convertRowsWith<ChromaBytes, PixelBytes, Mode, Bytes, Lone::FirstOdd>(matrix, width,
                                                                                             rows);
            case Lone::None: break;
        }
    }
    convertRowsWith<ChromaBytes, PixelBytes, Mode, Bytes, Lone::None>(matrix, width, rows);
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
