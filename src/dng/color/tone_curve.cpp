// The default tone curve: a monotone cubic through its fixed points, tabulated in both directions.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "dng/base/rounding.h"
#include "dng/color/curves.h"

namespace korvo::dng {
namespace {

struct Knot {
    double x, y;
};

// A coordinate in 1024ths marks a fixed entry: of the forward table in x, of the inverse table in y.
constexpr Knot kKnots[] = {
    {0, 0},
    {1 / 1024.0, 0.00078},
    {0.00121, 1 / 1024.0},
    {16 / 1024.0, 0.01485},
    {0.0162, 16 / 1024.0},
    {0.04292, 64 / 1024.0},
    {64 / 1024.0, 0.10433},
    {0.07152, 128 / 1024.0},
    {0.12122, 256 / 1024.0},
    {128 / 1024.0, 0.25961},
    {0.23787, 512 / 1024.0},
    {256 / 1024.0, 0.52069},
    {0.43434, 768 / 1024.0},
    {512 / 1024.0, 0.80486},
    {0.7436, 960 / 1024.0},
    {768 / 1024.0, 0.93986},
    {960 / 1024.0, 0.99009},
    {0.99291, 1023 / 1024.0},
    {1023 / 1024.0, 0.99987},
    {1, 1},
};
constexpr int kLastKnot = std::size(kKnots) - 1;

double widthOf(int segment) { return kKnots[segment + 1].x - kKnots[segment].x; }
double secantOf(int segment) { return (kKnots[segment + 1].y - kKnots[segment].y) / widthOf(segment); }

// The slope of the parabola through a knot and its neighbours. No two neighbouring secants are more than a
// factor of three apart, so the cubics rise throughout (Fritsch and Carlson, 1980).
double slopeAt(int knot) {
    const int before = std::max(knot - 1, 0);
    const int after = std::min(knot, kLastKnot - 1);
    return (secantOf(before) * widthOf(after) + secantOf(after) * widthOf(before)) /
           (widthOf(before) + widthOf(after));
}

double curve(double x) {
    int segment = 0;
    while (segment + 1 < kLastKnot && x > kKnots[segment + 1].x) ++segment;
    const double t = (x - kKnots[segment].x) / widthOf(segment);
    const double secant = secantOf(segment);
    const double bend = (1 - t) * (slopeAt(segment) - secant) - t * (slopeAt(segment + 1) - secant);
    return kKnots[segment].y + widthOf(segment) * t * (secant + (1 - t) * bend);
}

double inverseCurve(double y) {
    constexpr int kHalvings = 24;
    double low = 0, high = 1;
    for (int i = 0; i < kHalvings; ++i) {
        const double middle = (low + high) / 2;
        (curve(middle) < y ? low : high) = middle;
    }
    return (low + high) / 2;
}

float toFiveDecimals(double value) { return static_cast<float>(std::round(value * 1e5) / 1e5); }

}  // namespace

KorvoDngToneCurveArc3Default::KorvoDngToneCurveArc3Default() {
    for (int i = 0; i <= kSegments; ++i) {
        const double position = static_cast<double>(i) / kSegments;
        forward_[i] = toFiveDecimals(curve(position));
        inverse_[i] = toFiveDecimals(inverseCurve(position));
    }
}

double KorvoDngToneCurveArc3Default::lookUp(const Table& table, double x) {
    const float position = static_cast<float>(x) * kSegments;
    const int32_t index = std::clamp(truncateTo<int32_t>(position), 0, kSegments - 1);
    const float fraction = position - static_cast<float>(index);
    return (1.0f - fraction) * table[index] + fraction * table[index + 1];
}

}  // namespace korvo::dng
