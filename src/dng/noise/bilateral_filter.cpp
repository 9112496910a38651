/*
 * Removes spikes from a plane of samples and smooths it while keeping its edges. The forms for raw
 * samples work on converted copies and write back at the end, so source and destination may be the
 * same memory. Smoothing depends on a strict order: all samples are added to a coarse grid, the
 * grid is blurred and turned into means once, and then each sample looks up its new value at its
 * old position.
 */
#include "dng/noise/bilateral_filter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dng/base/rounding.h"
#include "dng/noise/median.h"

namespace korvo::dng {
namespace {

// A cell is the sum of the values that fell into it, followed by their number.
constexpr size_t kCellSize = 2;

// A coarse grid over rows, columns and sample values (Paris and Durand, 2006). Blurring in it mixes only
// samples that are near in all three, at a cost that does not depend on the filter's reach. Coordinates count
// cells, from 0.
class BilateralGrid {
public:
    BilateralGrid(double lastY, double lastX, double lastZ)
        : height_(cellsFor(lastY)),
          width_(cellsFor(lastX)),
          depth_(cellsFor(lastZ)),
          cells_(kCellSize * height_ * width_ * depth_) {}

    void add(double y, double x, double z, double value) {
        double* cell = &cells_[indexOf(nearestCell(y), nearestCell(x), nearestCell(z))];
        cell[0] += value;
        cell[1] += 1;
    }

    // Leaves the local mean as each cell's first value.
    void blurAndNormalize() {
        // Each axis is blurred there and back, so the result ends in cells_ again. A lone 16
        // becomes 4 8 4 and then 1 4 6 4 1. The spare grid must start zeroed, because the blur
        // reads the outermost cells but never writes them.
        std::vector<double> spare(cells_.size());
        for (const size_t step : {indexOf(1, 0, 0), indexOf(0, 1, 0), indexOf(0, 0, 1)}) {
            blur(cells_, spare, step);
            blur(spare, cells_, step);
        }
        // Sums and counts are blurred alike and divided only now, so crowded cells weigh more than
        // sparse ones. The blur reaches two cells, so all eight cells that valueAt reads around an
        // added sample have a count.
        for (size_t i = 0; i < cells_.size(); i += kCellSize) {
            if (cells_[i + 1] != 0) cells_[i] /= cells_[i + 1];
        }
    }

    double valueAt(double y, double x, double z) const {
        return trilinear_interpolation(cells_.data(), y + kMargin, x + kMargin, z + kMargin, width_, height_,
                                       depth_);
    }

private:
    static constexpr int kMargin = 2;  // of empty cells on every side

    // A last position of 1.97 gives 1 + 1 + 4 = 6 cells, 0 to 5. nearestCell rounds it up to 2 + 2
    // = 4, which takes one cell of the margin and still leaves the outermost one empty.
    static int cellsFor(double last) { return truncateTo<uint16_t>(last) + 1 + 2 * kMargin; }
    static int nearestCell(double position) { return truncateTo<uint16_t>(position + 0.5) + kMargin; }

    size_t indexOf(size_t y, size_t x, size_t z) const { return ((y * width_ + x) * depth_ + z) * kCellSize; }

    // The outermost cells stay empty.
    void blur(const std::vector<double>& from, std::vector<double>& to, size_t step) const {
        for (int y = 1; y < height_ - 1; ++y) {
            for (int x = 1; x < width_ - 1; ++x) {
                // The run covers sums and counts together. A step is a whole number of cells, so
                // sums mix only with sums and counts with counts.
                for (size_t i = indexOf(y, x, 1); i < indexOf(y, x, depth_ - 1); ++i) {
                    to[i] = (from[i - step] + from[i + step] + 2 * from[i]) / 4;
                }
            }
        }
    }

    // The three sizes must be declared before cells_, whose own size is computed from them.
    int height_;
    int width_;
    int depth_;
    std::vector<double> cells_;
};

// The cells on either side of a position along one axis.
struct Bracket {
    // Position 2.25 among 7 cells gives 2, 3 and 0.25, so the blend takes three quarters of the
    // first value. In the last cell both sides are the same, and nothing past the end is read.
    Bracket(double position, int size)
        : before(std::clamp(truncateTo<int32_t>(position), 0, size - 1)),
          after(std::min(before + 1, size - 1)),
          fraction(position - before) {}

    template <typename ValueAt>
    double blend(ValueAt valueAt) const {
        return (1 - fraction) * valueAt(before) + fraction * valueAt(after);
    }

    int before;
    int after;
    double fraction;
};

template <typename Filter>
void filterAsBytes(const void* src, int width, int height, ArrayType type, void* dst, Filter filter) {
    KorvoDngImageArray result(width, height, ArrayType::Uint8);
    filter(KorvoDngImageArray::getByteImageArray(src, width, height, type), result);
    result.convertBufferFromByte(dst, ArrayType::Uint8);
}

}  // namespace

double trilinear_interpolation(const double* grid, double y, double x, double z, int gw, int gh, int gd) {
    const Bracket rows(y, gh);
    const Bracket cols(x, gw);
    const Bracket levels(z, gd);
    return rows.blend([&](size_t row) {
        return cols.blend([&](size_t col) {
            return levels.blend(
                [&](size_t level) { return grid[((row * gw + col) * gd + level) * kCellSize]; });
        });
    });
}

void KorvoDngBilateralFilter::removeSpike(const void* src, int width, int height, ArrayType type, void* dst,
                                          int threshold) {
    filterAsBytes(src, width, height, type, dst,
                  [=](const auto& from, auto& to) { removeSpike(from, to, threshold); });
}

void KorvoDngBilateralFilter::removeSpike(const KorvoDngImageArray& src, KorvoDngImageArray& dst,
                                          int threshold) {
    // The destination first holds the medians and is then overwritten in place while the source is
    // still read, so they must be two arrays. With a threshold of 20 and a median of 100, a sample
    // of 121 becomes 100 and one of 120 stays.
    medianFilter(src, dst);
    const auto samples = src.samples<uint8_t>();
    uint8_t* medians = dst.samples<uint8_t>().data();
    std::transform(samples.begin(), samples.end(), medians, medians, [=](uint8_t sample, uint8_t median) {
        return std::abs(sample - median) > threshold ? median : sample;
    });
}

void KorvoDngBilateralFilter::medianFilter(const void* src, int width, int height, ArrayType type,
                                           void* dst) {
    filterAsBytes(src, width, height, type, dst, [](const auto& from, auto& to) { medianFilter(from, to); });
}

void KorvoDngBilateralFilter::medianFilter(const KorvoDngImageArray& src, KorvoDngImageArray& dst) {
    medianOf5x5(src.samples<uint8_t>().data(), src.width(), src.height(), dst.samples<uint8_t>().data());
}

void KorvoDngBilateralFilter::bilateralFilter(const void* src, int width, int height, ArrayType type,
                                              void* dst, double sigmaRange, double sigmaSpace) {
    KorvoDngImageArray values = KorvoDngImageArray::getDoubleImageArray(src, width, height, type);
    // One array can serve as both here: each sample is read before it is overwritten, and its
    // neighbours count only through the finished grid.
    bilateralFilter(values, values, sigmaRange, sigmaSpace);
    values.convertBufferFromDouble(dst, ArrayType::Uint8);
}

void KorvoDngBilateralFilter::bilateralFilter(KorvoDngImageArray& src, KorvoDngImageArray& dst,
                                              double sigmaRange, double sigmaSpace) {
    const double minimum = src.getMinValue();
    const auto forEachSample = [&](auto visit) {
        const double* value = src.samples<double>().data();
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x, ++value) {
                visit(y / sigmaSpace, x / sigmaSpace, (*value - minimum) / sigmaRange, *value);
            }
        }
    };

    // With sigmas of 16 for range and 32 for space, levels 0 to 255 take 15 + 5 = 20 cells, and
    // 321 columns take 10 + 5 = 15. A plane of one value has a depth of 5.
    BilateralGrid grid((src.height() - 1) / sigmaSpace, (src.width() - 1) / sigmaSpace,
                       (src.getMaxValue() - minimum) / sigmaRange);
    forEachSample([&](double y, double x, double z, double value) { grid.add(y, x, z, value); });
    grid.blurAndNormalize();
    double* out = dst.samples<double>().data();
    forEachSample([&](double y, double x, double z, double) { *out++ = grid.valueAt(y, x, z); });
}

}  // namespace korvo::dng
