// An output value is defined as a sum of 49 terms in double precision, in a fixed order. Two passes of
// seven terms in single precision come very near to it at a fraction of the cost, so that estimate is used
// wherever its error cannot change the rounded byte, and the defining sum only for the rest.
#include "imaging/lanczos_rows.h"

#include <bit>

#include "imaging/lanczos_weights.h"
#include "imaging/planes.h"
#include "simd/simd.h"

namespace korvo::imaging {
namespace {

using namespace simd;

// The magnitudes of seven weights add up to less than 1.6, so no partial sum exceeds 255 * 1.6 * 1.6, and
// no term passes more than 18 roundings of 2^-24 each: the estimate is off by less than 0.0008.
constexpr float kEstimateError = 1.0F / 1024;

constexpr int kLanes = F32x4::kLanes;

// The seven source rows around an output row, and their weights.
struct Window {
    std::array<const uint8_t*, kLanczosTaps> rows;
    const LanczosWeights& weights;
    int width;
    ptrdiff_t pixelBytes;
};

uint8_t lanczos_convolve_pixel(const Window& window, const LanczosWeights& columnWeights, ptrdiff_t centre,
                               ptrdiff_t channel) {
    double sum = 0;
    for (int r = 0; r < kLanczosTaps; ++r) {
        for (int k = 0; k < kLanczosTaps; ++k) {
            const auto column = std::clamp<ptrdiff_t>(centre + k - kLanczosRadius, 0, window.width - 1);
            sum += window.weights.w[r] * columnWeights.w[k] *
                   window.rows[r][column * window.pixelBytes + channel];
        }
    }
    return static_cast<uint8_t>(std::clamp(sum + 0.5, 0.0, 255.0));
}

// The first pass: the window's rows as one row of floats, with its edge pixels repeated on either side.
class FilteredRow {
public:
    // The spare pixels let the second pass load whole vectors at the end of the row.
    FilteredRow(int width, int pixelBytes)
        : values_(Buffer<float>::zeroed(int64_t{width} + 2 * kLanczosRadius + kLanes, pixelBytes)) {}
    explicit operator bool() const { return bool(values_); }

    // The first of the seven taps around source column `centre`.
    const float* taps(ptrdiff_t centre, ptrdiff_t pixelBytes) const {
        return values_.data() + centre * pixelBytes;
    }

    void fill(const Window& window) {
        const ptrdiff_t border = kLanczosRadius * window.pixelBytes, count = window.width * window.pixelBytes;
        float* row = values_.data() + border;
        filter(window, row, count);
        for (ptrdiff_t i = 0; i < border; ++i) {
            row[-1 - i] = row[-1 - i + window.pixelBytes];
            row[count + i] = row[count + i - window.pixelBytes];
        }
    }

private:
    static void filter(const Window window, float* out, ptrdiff_t count) {
        std::array<float, kLanczosTaps> weights;
        std::copy_n(window.weights.w, kLanczosTaps, weights.begin());
        ptrdiff_t i = 0;
        for (; i + ptrdiff_t{kVectorBytes} <= count; i += kVectorBytes) {
            F32x4 sums[kVectorBytes / kLanes] = {};
            for (int r = 0; r < kLanczosTaps; ++r) {
                const auto [low, high] = widen(load(window.rows[r] + i));
                const U32x4 samples[] = {widen(low).low, widen(low).high, widen(high).low, widen(high).high};
                for (int v = 0; v < kLanes; ++v) {
                    sums[v] = sums[v] + toFloat(as<int32_t>(samples[v])) * splat<float>(weights[r]);
                }
            }
            for (int v = 0; v < kLanes; ++v) store(out + i + v * kLanes, sums[v]);
        }
        for (; i < count; ++i) {
            out[i] = 0;
            for (int r = 0; r < kLanczosTaps; ++r) out[i] += window.rows[r][i] * weights[r];
        }
    }

    Buffer<float> values_;
};

// The least and the greatest byte that each of four channels can round to.
struct Bounds {
    std::array<uint8_t, kLanes> least, greatest;
};

constexpr Bounds kNoEstimate{{0, 0, 0, 0}, {255, 255, 255, 255}};

// The second pass.
Bounds estimate(const float* taps, ptrdiff_t step, const LanczosWeights& weights) {
    F32x4 sum = splat<float>(0.5F);
    for (int k = 0; k < kLanczosTaps; ++k) {
        sum = sum + load(taps + k * step) * splat<float>(static_cast<float>(weights.w[k]));
    }
    const F32x4 error = splat<float>(kEstimateError);
    const I16x8 words = narrowToI16(truncate(sum - error), truncate(sum + error));
    return std::bit_cast<Bounds>(as<uint64_t>(narrowToU8(words, words))[0]);
}

// Without a filtered row, which is to say short of memory, every value takes the slow way.
void resampleRow(const LanczosStrip& strip, const Window& window, const FilteredRow& filtered, uint8_t* out) {
    const ptrdiff_t channels = window.pixelBytes;
    ColumnPositions positions(strip.src_width, strip.dst_width);
    for (const LanczosWeights& weights : std::span(strip.column_weights, strip.dst_width)) {
        const ptrdiff_t centre = std::min(static_cast<int64_t>(positions.next()), int64_t{window.width - 1});
        for (ptrdiff_t first = 0; first < channels; first += kLanes) {
            const Bounds bounds =
                filtered ? estimate(filtered.taps(centre, channels) + first, channels, weights) : kNoEstimate;
            if (channels - first >= kLanes && bounds.least == bounds.greatest) {
                out = std::copy_n(bounds.least.begin(), kLanes, out);
                continue;
            }
            for (int lane = 0; lane < kLanes && first + lane < channels; ++lane) {
                const bool certain = bounds.least[lane] == bounds.greatest[lane];
                *out++ = certain ? bounds.least[lane]
                                 : lanczos_convolve_pixel(window, weights, centre, first + lane);
            }
        }
    }
}

}  // namespace

void resampleRows(const LanczosStrip& strip, ptrdiff_t sourcePitch, ptrdiff_t outputPitch) {
    if (strip.rows < 1 || strip.bytes_per_pixel < 1) return;
    const ConstPlane source{strip.src, sourcePitch};
    const Plane output{strip.dst, outputPitch};
    FilteredRow filtered(strip.src_width, strip.bytes_per_pixel);
    for (int row = 0; row < strip.rows; ++row) {
        const int y = strip.first_row + row;
        const auto centre = static_cast<int64_t>(rowPosition(y, strip.src_height, strip.dst_height));
        Window window{{}, strip.row_weights[y], strip.src_width, strip.bytes_per_pixel};
        for (int r = 0; r < kLanczosTaps; ++r) {
            window.rows[r] =
                source.row(std::clamp<int64_t>(centre + r - kLanczosRadius, 0, strip.src_height - 1));
        }
        if (filtered) filtered.fill(window);
        resampleRow(strip, window, filtered, output.row(row));
    }
}

}  // namespace korvo::imaging
