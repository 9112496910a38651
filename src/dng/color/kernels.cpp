/*
 * Implements the per-pixel arithmetic with four-lane float vectors. The matrix kernels share one
 * template that handles a pixel per step, while the tone kernel turns four interleaved pixels into
 * channel vectors and back. The area copies split their input into contiguous runs and convert
 * those eight samples at a time. Whatever does not fill a vector goes through scalar code or a
 * padded buffer, and must give the same results as the vector path.
 */
#include "dng/color/kernels.h"

#include <algorithm>

#include "simd/simd.h"

namespace korvo::dng {
namespace {

using simd::F32x4;
using simd::splat;

// NaN gives 0.
F32x4 clipLanes(F32x4 v) {
    const F32x4 zero = splat<float>(0);
    // A comparison with NaN is false, so the select takes zero whatever min made of that lane.
    return simd::select(greater(v, zero), min(v, splat<float>(1)), zero);
}

// One pixel at a time, with an output channel in each lane.
template <uint32_t Inputs, uint32_t Outputs, bool Limited>
void applyMatrix(const float* source, float* destination, uint32_t count, const KorvoDngVector& white,
                 const KorvoDngMatrix& matrix) {
    F32x4 columns[Inputs];
    float limits[Inputs];
    for (uint32_t i = 0; i < Inputs; ++i) {
        // Holding the matrix by columns lets one multiply-add per input advance the three output
        // sums together. The fourth lane is padding.
        columns[i] = simd::make<float>(matrix[0][i], matrix[1][i], matrix[2][i], 0);
        limits[i] = static_cast<float>(white[i]);
    }
    for (; count > 0; --count, source += Inputs, destination += Outputs) {
        const auto term = [&](uint32_t i) {
            // The limit applies before the matrix, so the excess of a channel above white cannot
            // leak into the other outputs. A NaN sample passes through std::min and ends as 0 at
            // the clip below.
            return columns[i] * splat<float>(Limited ? std::min(source[i], limits[i]) : source[i]);
        };
        F32x4 sum = term(0);
        for (uint32_t i = 1; i < Inputs; ++i) sum = sum + term(i);
        sum = clipLanes(sum);
        // The whole pixel has been read into the sum by now, which is what allows source and
        // destination to be the same row.
        for (uint32_t i = 0; i < Outputs; ++i) destination[i] = sum[static_cast<int>(i)];
    }
}

// A pixel in each lane. Which channel is the largest is noise in gray areas, so nothing branches on it.
KORVO_INLINE void toneFourPixels(const float* source, float* destination, const KorvoDng1dTable& table) {
    const auto channel = [&](int i) {
        return simd::make<float>(source[i], source[3 + i], source[6 + i], source[9 + i]);
    };
    const F32x4 r = channel(0), g = channel(1), b = channel(2);
    const F32x4 largest = max(max(r, g), b);
    const F32x4 smallest = min(min(r, g), b);
    // The middle value without a branch: for 0.2, 0.8 and 0.5 this is max(0.2, min(0.8, 0.5)) =
    // 0.5.
    const F32x4 median = max(min(r, g), min(max(r, g), b));
    const F32x4 high = table.interpolate(largest);
    const F32x4 low = table.interpolate(smallest);
    // In a gray pixel the largest and smallest are equal. A gap of 1 then avoids 0 / 0, and the
    // zero numerator below leaves the middle equal to low.
    const F32x4 gap = simd::select(greater(largest, smallest), largest - smallest, splat<float>(1));
    // If 0.2 and 0.8 map to 0.1 and 0.7, a median of 0.5 lies halfway and becomes 0.1 + 0.3 * 0.6
    // / 0.6 = 0.4.
    const F32x4 middle = low + (median - smallest) * (high - low) / gap;
    const auto toned = [&](F32x4 value) {
        // Channels are matched by value rather than by position, so two channels that tie get the
        // same result.
        return simd::select(greater(largest, value), simd::select(greater(value, smallest), middle, low),
                            high);
    };
    const F32x4 channels[] = {toned(r), toned(g), toned(b)};
    // Back to interleaved order: float 4 is channel 4 % 3 = 1 of pixel 4 / 3 = 1. Writing starts
    // after the four pixels are loaded, so this also works in place.
    for (int i = 0; i < 3 * F32x4::kLanes; ++i) destination[i] = channels[i % 3][i / 3];
}

// Calls `convertRun(source, destination, count)` for each run of samples that are adjacent on both sides.
template <class From, class To>
void forEachRun(const From* source, To* destination, AreaSize size, AreaSteps from, AreaSteps to,
                auto convertRun) {
    const auto isPacked = [&](AreaSteps steps) {
        // The row step does not matter here: rows are converted separately, so padding between
        // them does not prevent long runs.
        return steps.plane == 1 && steps.col == static_cast<int64_t>(size.planes);
    };
    const auto offset = [](AreaSteps steps, ptrdiff_t row, ptrdiff_t col, ptrdiff_t plane) {
        return row * steps.row + col * steps.col + plane * steps.plane;
    };
    for (uint32_t row = 0; row < size.rows; ++row) {
        if (isPacked(from) && isPacked(to)) {
            convertRun(source + offset(from, row, 0, 0), destination + offset(to, row, 0, 0),
                       size_t{size.cols} * size.planes);
            continue;
        }
        for (uint32_t col = 0; col < size.cols; ++col) {
            for (uint32_t plane = 0; plane < size.planes; ++plane) {
                // A gap on either side breaks the row into single samples, which then take the
                // scalar path of the converters.
                convertRun(source + offset(from, row, col, plane), destination + offset(to, row, col, plane),
                           1);
            }
        }
    }
}

constexpr size_t kGroup = 8;  // samples converted at once

void normalize(const uint16_t* source, float* destination, size_t count, float scale) {
    size_t i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        // Eight 16-bit samples become two vectors of four. They are at most 65535, so reading them
        // as signed 32-bit integers changes nothing.
        const auto [low, high] = widen(simd::load(source + i));
        store(destination + i, toFloat(simd::as<int32_t>(low)) * splat<float>(scale));
        store(destination + i + kGroup / 2, toFloat(simd::as<int32_t>(high)) * splat<float>(scale));
    }
    for (; i < count; ++i) destination[i] = static_cast<float>(source[i]) * scale;
}

template <class Code>
void quantize(const float* source, Code* destination, size_t count, float range) {
    const auto codes = [&](size_t i) {
        // Adding 0.5 before truncation rounds to nearest: with a range of 255, 0.5 gives 127.5 +
        // 0.5 = 128. White gives 255.5 and still truncates to 255, because clipping comes before
        // scaling.
        return truncate(splat<float>(range) * clipLanes(simd::load(source + i)) + splat<float>(0.5f));
    };
    size_t i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        if constexpr (sizeof(Code) == 1) {
            // Eight codes fill half a byte vector. The words are passed twice just to fill the
            // other half, which is not stored.
            const simd::I16x8 words = narrowToI16(codes(i), codes(i + kGroup / 2));
            storeLow(destination + i, narrowToU8(words, words));
        } else {
            store(destination + i, narrowToU16(codes(i), codes(i + kGroup / 2)));
        }
    }
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, and it must round as the vectors do
    for (; i < count; ++i) destination[i] = static_cast<Code>(range * clipToUnit(source[i]) + 0.5f);
}

// White becomes pixelRange itself, so pixelRange must fit in Code.
template <class Code>
void quantizeArea(const float* source, Code* destination, AreaSize size, AreaSteps from, AreaSteps to,
                  uint32_t pixelRange) {
    forEachRun(source, destination, size, from, to, [&](const float* run, Code* codes, size_t count) {
        quantize(run, codes, count, static_cast<float>(pixelRange));
    });
}

}  // namespace

void DoBaselineABCtoRGB(const float* source, float* destination, uint32_t count, const KorvoDngVector& white,
                        const KorvoDngMatrix& matrix) {
    applyMatrix<3, 3, true>(source, destination, count, white, matrix);
}

void DoBaselineABCDtoRGB(const float* source, float* destination, uint32_t count, const KorvoDngVector& white,
                         const KorvoDngMatrix& matrix) {
    applyMatrix<4, 3, true>(source, destination, count, white, matrix);
}

// There is no camera white to stop at here, so the channels enter the matrix as they are and just
// the sums are clipped.
void DoBaselineRGBtoRGB(const float* source, float* destination, uint32_t count,
                        const KorvoDngMatrix& matrix) {
    applyMatrix<3, 3, false>(source, destination, count, {}, matrix);
}

void DoBaselineRGBtoGray(const float* source, float* destination, uint32_t count,
                         const KorvoDngMatrix& matrix) {
    applyMatrix<3, 1, false>(source, destination, count, {}, matrix);
}

void DoBaseline1DTable(const float* source, float* destination, uint32_t count,
                       const KorvoDng1dTable& table) {
    uint32_t i = 0;
    for (; i + F32x4::kLanes <= count; i += F32x4::kLanes)
        store(destination + i, table.interpolate(simd::load(source + i)));
    // The last one to three values, which do not fill a vector.
    for (; i < count; ++i) destination[i] = table.interpolate(source[i]);
}

void DoBaselineRGBTone(const float* source, float* destination, uint32_t count,
                       const KorvoDng1dTable& table) {
    constexpr size_t kFloats = 3 * F32x4::kLanes;
    // Counted in floats and widened first, so that tripling a large count does not wrap in 32
    // bits.
    size_t left = size_t{3} * count;
    for (; left >= kFloats; left -= kFloats, source += kFloats, destination += kFloats) {
        toneFourPixels(source, destination, table);
    }
    if (left == 0) return;
    // The last one to three pixels are toned in a buffer filled up with black, so nothing is read
    // or written past the end of the row. Five pixels make 15 floats: one full group of 12, and 3
    // left for here.
    float last[kFloats] = {};
    std::copy_n(source, left, last);
    toneFourPixels(last, last, table);
    std::copy_n(last, left, destination);
}

void DoCopyArea16_R32(const uint16_t* source, float* destination, AreaSize size, AreaSteps sourceSteps,
                      AreaSteps destinationSteps, uint32_t pixelRange) {
    // pixelRange must not be 0.
    const float scale = 1.0f / static_cast<float>(pixelRange);
    forEachRun(
        source, destination, size, sourceSteps, destinationSteps,
        [scale](const uint16_t* codes, float* run, size_t count) { normalize(codes, run, count, scale); });
}

void DoCopyAreaR32_16(const float* source, uint16_t* destination, AreaSize size, AreaSteps sourceSteps,
                      AreaSteps destinationSteps, uint32_t pixelRange) {
    quantizeArea(source, destination, size, sourceSteps, destinationSteps, pixelRange);
}

void DoCopyAreaR32_8(const float* source, uint8_t* destination, AreaSize size, AreaSteps sourceSteps,
                     AreaSteps destinationSteps, uint32_t pixelRange) {
    quantizeArea(source, destination, size, sourceSteps, destinationSteps, pixelRange);
}

}  // namespace korvo::dng
