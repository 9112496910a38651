#include "dng/color/function_1d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dng/base/rounding.h"

namespace korvo::dng {
namespace {

// A stretch may be interpolated when it spans at most this fraction of the table's width and of its height.
constexpr uint32_t kFlatFraction = 256;

}  // namespace

double KorvoDng1dFunction::evaluateInverse(double y) const {
    constexpr int kMaxSteps = 30;
    constexpr double kFlat = 1e-10;
    double x0 = 0, y0 = evaluate(0);
    double x1 = 1, y1 = evaluate(1);
    for (int step = 0; step < kMaxSteps && std::abs(y1 - y0) >= kFlat; ++step) {
        const double x = clipToUnit(x1 + (y - y1) * (x1 - x0) / (y1 - y0));
        x0 = std::exchange(x1, x);
        y0 = std::exchange(y1, evaluate(x));
    }
    return x1;
}

void KorvoDng1dTable::sample(const KorvoDng1dFunction& function, uint32_t index) {
    table_[index] = static_cast<float>(function.evaluate(index * (1.0 / count_)));
}

void KorvoDng1dTable::initialize(const KorvoDng1dFunction& function, bool subdivide) {
    table_.resize(size_t{count_} + 2);
    if (subdivide) {
        sample(function, 0);
        sample(function, count_);
        doSubDivide(function, 0, count_,
                    std::max(std::abs(table_[count_] - table_[0]), 1.0f) / kFlatFraction);
    } else {
        for (uint32_t i = 0; i <= count_; ++i) sample(function, i);
    }
    table_[count_ + 1] = table_[count_];
}

// Fills the samples between two that are known.
void KorvoDng1dTable::doSubDivide(const KorvoDng1dFunction& function, uint32_t lower, uint32_t upper,
                                  float maxDelta) {
    const uint32_t range = upper - lower;
    if (range < 2) return;
    if (range <= count_ / kFlatFraction && std::abs(table_[upper] - table_[lower]) <= maxDelta) {
        double value = table_[lower];
        const double step = (table_[upper] - value) / range;
        for (uint32_t i = lower + 1; i < upper; ++i) table_[i] = static_cast<float>(value += step);
        return;
    }
    const uint32_t middle = lower + range / 2;
    sample(function, middle);
    doSubDivide(function, lower, middle, maxDelta);
    doSubDivide(function, middle, upper, maxDelta);
}

void KorvoDng1dTable::expand16(std::span<uint16_t, 65536> codes) const {
    constexpr double kWhite = UINT16_MAX;
    for (uint32_t code = 0; code < codes.size(); ++code) {
        const double position = code / kWhite * count_;
        const auto index = static_cast<uint32_t>(position);
        const double low = table_[index], high = table_[index + 1];
        codes[code] = truncateTo<uint16_t>(kWhite * low + 0.5 + kWhite * (high - low) * (position - index));
    }
}

}  // namespace korvo::dng
