/*
 * Checks the two warps and the vignette correction against their formulas, worked out here again
 * for every pixel. Distances are measured from the centre in units of kUnit, so the furthest
 * corner has radius 1. The warps run on kPositions, where each sample tells where it came from,
 * and sampleAt looks up the sample that a warped position should fetch.
 */
#include "apply.h"

namespace korvo::dng {
namespace {

using namespace test;
using namespace test::opcode;

// With the centre at row 10 and column 20, the furthest corner is 30 rows and 40 columns, so 50 pixels, away.
constexpr int kWidth = 60;
constexpr int kHeight = 40;
// Row first, as fractions of the size: 0.25 * 40 = 10 and 60 / 3 = 20.
constexpr KorvoDngPointReal64 kCentre = {0.25, 1.0 / 3};
constexpr double kUnit = 50;

// A sample spells out its place: 20517 comes from plane 2, row 5, column 17.
const RawSamples kPositions =
    makeSamples(kWidth, kHeight, 3, [](int x, int y, int plane) { return 10000 * plane + 100 * y + x; });

double sampleAt(double dx, double dy, int plane) {
    const auto nearest = [](double position, int size) {
        // The cast cuts off the fraction. The tiny addition keeps a position that should be whole,
        // but came out a hair too small, from falling to the pixel before. Clamping comes first,
        // so positions outside use the border.
        return int(std::clamp(position + 1e-7, 0.0, size - 1.0));
    };
    return kPositions.at(nearest(20 + kUnit * dx, kWidth), nearest(10 + kUnit * dy, kHeight), plane);
}

TEST(DngLensOpcodes, RectilinearWarpUsesItsLastSetForFurtherPlanes) {
    const std::vector<Values> sets = {{0.9, 0.31, -0.13, 0.07, 0.011, -0.023}, {1.1, -0.17, 0, 0, -0.031, 0}};
    const RawSamples expected = makeSamples(kWidth, kHeight, 3, [&](int x, int y, int plane) {
        // Three planes share two sets, so plane 2 takes sets[1] again.
        const Values& k = sets[std::min(plane, 1)];
        const double dx = (x - 20) / kUnit, dy = (y - 10) / kUnit, r = std::hypot(dx, dy);
        const double ratio = k[0] + k[1] * std::pow(r, 2) + k[2] * std::pow(r, 4) + k[3] * std::pow(r, 6);
        // The first four coefficients scale the radius; the last two shift the pixel sideways and
        // swap roles between the two axes.
        return sampleAt(ratio * dx + k[4] * 2 * dx * dy + k[5] * (r * r + 2 * dx * dx),
                        ratio * dy + k[5] * 2 * dx * dy + k[4] * (r * r + 2 * dy * dy), plane);
    });
    for (const uint32_t type : {kTypeShort, kTypeFloat}) {
        EXPECT_TRUE(sameSamples(
            applied(warp(kWarpRectilinear, sets, kCentre), kPositions, {kStageDemosaiced, type}), expected));
    }
}

TEST(DngLensOpcodes, FisheyeWarpIsAPolynomialOfTheAngle) {
    const RawSamples expected = makeSamples(kWidth, kHeight, 3, [&](int x, int y, int plane) {
        // At the centre the radius is 0, and so is the result, whatever direction atan2 gives
        // there. The direction needs no scaling, as both offsets share the same unit.
        const double angle = std::atan(std::hypot(x - 20, y - 10) / kUnit),
                     direction = std::atan2(y - 10, x - 20);
        const double r =
            1.3 * angle + 0.2 * std::pow(angle, 3) - 0.4 * std::pow(angle, 5) + 0.5 * std::pow(angle, 7);
        return sampleAt(r * std::cos(direction), r * std::sin(direction), plane);
    });
    EXPECT_TRUE(
        sameSamples(applied(warp(kWarpFisheye, {{1.3, 0.2, -0.4, 0.5}}, kCentre), kPositions), expected));
}

TEST(DngLensOpcodes, AWildWarpStaysInsideTheImage) {
    for (const double wild : {1e300, -1e300, double(INFINITY), double(NAN)}) {
        const RawSamples flat = flatSamples(9, 7, 5);
        // Every pixel of the image is 5, so it does not matter which one a wild position lands on,
        // only that it is a pixel of the image.
        EXPECT_TRUE(sameSamples(applied(warp(kWarpRectilinear, {Values(6, wild)}), flat), flat));
    }
}

TEST(DngLensOpcodes, VignetteGainGrowsWithTheRadiusAndTruncates) {
    const Values k = {4.7, 0.3, -0.9, 0.6, 0.45};
    const RawSamples expected = makeSamples(kWidth, kHeight, 3, [&](int x, int y, int plane) {
        double gain = 1;
        for (int i = 0; i < 5; ++i) gain += k[i] * std::pow(std::hypot(x - 20, y - 10) / kUnit, 2 * i + 2);
        // Half is taken off and a little over half allowed, which accepts a truncated result but
        // not one rounded up: 120.7 becomes 120.2, so 120 passes and 121 fails.
        return std::min(gain * kPositions.at(x, y, plane), 65535.0) - 0.5;
    });
    EXPECT_TRUE(sameSamples(applied(vignette(k, kCentre), kPositions), expected, 0.5001));

    const RawSamples floats =
        applied(vignette({1, 0, 0, 0, 0}), flatSamples(4, 4, 0.25), {kStageLinear, kTypeFloat});
    // The corner lies at radius 1, where the gain is 1 + 1 = 2. The pixel at (2, 2) is the centre,
    // with a gain of 1.
    EXPECT_FLOAT_EQ(floats.at(0, 0), 0.5);
    EXPECT_FLOAT_EQ(floats.at(2, 2), 0.25);
}

}  // namespace
}  // namespace korvo::dng
